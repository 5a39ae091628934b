#pragma once
// What vardelin prints for --help and --version. Both are answered before Qt
// starts, so they work without a display.

#include <cstdio>

// The --help text.
const char* VardelinHelp();

// When an argument is --help or --version, prints the answer to `out` and
// returns true: the program then ends with status 0 without opening a window.
bool AnswerHelpOrVersion(int argc, char** argv, std::FILE* out);
