#pragma once
// Runs a built program of this project in a directory of one's choosing and
// captures what it prints, for the tests of the command-line programs.

#include <filesystem>
#include <string>
#include <vector>

struct ProgramResult {
    int exitCode = -1;  // the exit status, 0..255; -1 when it did not exit normally
    std::string out;    // standard output (with standard error when merged)
    std::string err;    // standard error, when kept apart
};

enum class ErrorStream {
    Apart,   // standard error captured into `err`
    Merged,  // standard error written into `out`, in the order printed
};

// Runs `program` with `args` and `directory` as its current directory.
// `invocationName` is its argv[0] (the program path when empty).
ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::filesystem::path& directory, ErrorStream errors = ErrorStream::Apart,
                         const std::string& invocationName = "");

// A whole file as text ("" when it cannot be read).
std::string ReadText(const std::filesystem::path& path);

// The lines of a text.
std::vector<std::string> Lines(const std::string& text);
