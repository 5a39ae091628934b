#pragma once
// Where the running program lies, and the installed files found from there.
// An installed program lies in <prefix>/bin; its helper programs lie in
// <prefix>/libexec/vardelin and its samples in <prefix>/share/vardelin/samples
// (the paths from bin to those are the install layout's, fixed at build
// time), so a prefix can be moved or unpacked anywhere.

#include <filesystem>
#include <string>

// The directory of the running program's file (from /proc/self/exe); empty
// when it cannot be told.
std::filesystem::path ProgramDirectory();

// Where an installed program in `programDirectory` finds its helper programs
// and its samples; empty when `programDirectory` is.
std::filesystem::path InstalledHelperDirectory(const std::filesystem::path& programDirectory);
std::filesystem::path InstalledSamplesDirectory(const std::filesystem::path& programDirectory);

// The helper program `name` for a program in `programDirectory`: the first
// executable file of the installed helper directory, then beside the program;
// otherwise `builtPath`, where the build put it.
std::string FindHelperProgram(const std::string& name, const std::filesystem::path& programDirectory,
                              const std::string& builtPath);
