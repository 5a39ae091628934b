#include "platform/StartupFile.h"

#include <filesystem>

#include "platform/FileRead.h"

StartupFile FindStartupFile(const std::string& startupDirectory, const std::string& samplesDirectory,
                            const std::string& name)
{
    // Anything of that name in the start-up directory is the user's: even one
    // that cannot be read is reported as it always was, not replaced.
    const std::string own = startupDirectory + name;
    if (PathExists(own) || samplesDirectory.empty())
        return {own, false};
    const std::string sample = (std::filesystem::path(samplesDirectory) / name).string();
    if (CanOpenForReading(sample))
        return {sample, true};
    return {own, false};
}
