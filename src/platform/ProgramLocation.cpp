/*
 * Finds helpers and samples relative to the running program's own file, with an empty path
 * standing for an unknown place from ProgramDirectory through to FindHelperProgram, which then
 * goes straight to the built path.
 */
#include "platform/ProgramLocation.h"

#include <system_error>
#include <unistd.h>

namespace {

std::filesystem::path FromProgram(const std::filesystem::path& programDirectory, const char* relative)
{
    if (programDirectory.empty())
        return {};
    // Normalising works on the text alone, without asking the file system: /opt/v/bin joined with
    // ../share becomes /opt/v/share.
    return (programDirectory / relative).lexically_normal();
}

bool IsExecutableFile(const std::filesystem::path& path)
{
    std::error_code error;
    // Directories can also pass an X_OK check, so the file type is tested first.
    return std::filesystem::is_regular_file(path, error) && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::filesystem::path ProgramDirectory()
{
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return {};
    return self.parent_path();
}

std::filesystem::path InstalledHelperDirectory(const std::filesystem::path& programDirectory)
{
    return FromProgram(programDirectory, VARDELIN_HELPERS_FROM_BIN);
}

std::filesystem::path InstalledSamplesDirectory(const std::filesystem::path& programDirectory)
{
    return FromProgram(programDirectory, VARDELIN_SAMPLES_FROM_BIN);
}

std::string FindHelperProgram(const std::string& name, const std::filesystem::path& programDirectory,
                              const std::string& builtPath)
{
    if (!programDirectory.empty()) {
        for (const std::filesystem::path& candidate :
             {InstalledHelperDirectory(programDirectory) / name, programDirectory / name}) {
            if (IsExecutableFile(candidate))
                return candidate.string();
        }
    }
    // Not tested like the candidates, so starting it can still fail.
    return builtPath;
}
