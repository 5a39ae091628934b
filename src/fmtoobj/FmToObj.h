#pragma once
// The fmtoobj converter: reads a FlexModel, picks one frame and writes it as
// Wavefront .obj files in the current directory.

#include <cstdio>

// Runs the converter on a command line; console output goes to `console`.
// Returns the exit code: 0, -1 for a fatal error, or the C library's error
// number when the model file cannot be opened. --help and --version print
// their text and return 0 without reading a model.
int RunFmToObj(int argc, char** argv, std::FILE* console);
