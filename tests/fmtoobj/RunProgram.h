#pragma once
// Runs the built fmtoobj program in a directory of its own and captures what
// it prints.

#include <filesystem>
#include <string>
#include <vector>

namespace fmtoobjtest {

// A fresh directory under the system's temporary directory, removed with
// everything in it when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

struct ProgramRun {
    int exitCode = -1;   // the process exit status, 0..255
    std::string output;  // standard output and standard error
};

// Runs fmtoobj with invocation name "fmtoobj" and the given arguments, with
// `directory` as its current directory.
ProgramRun RunFmToObjProgram(const std::filesystem::path& directory, const std::vector<std::string>& args);

std::string ReadText(const std::filesystem::path& path);
// Names of the .obj files in a directory, sorted.
std::vector<std::string> ObjFiles(const std::filesystem::path& directory);

}  // namespace fmtoobjtest
