#pragma once
// Runs the built fmtoobj program in a directory of its own and captures what
// it prints.

#include <filesystem>
#include <string>
#include <vector>

#include "ProgramRun.h"

namespace fmtoobjtest {

// Runs fmtoobj with invocation name "fmtoobj" and the given arguments, with
// `directory` as its current directory; `out` holds standard output and
// standard error as printed.
ProgramResult RunFmToObjProgram(const std::filesystem::path& directory, const std::vector<std::string>& args);

// Names of the .obj files in a directory, sorted.
std::vector<std::string> ObjFiles(const std::filesystem::path& directory);

}  // namespace fmtoobjtest
