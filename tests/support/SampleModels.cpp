/*
 * Builds model paths under one fixed folder and tells tests whether that folder exists, so that
 * they can skip with a reason.
 */
#include "SampleModels.h"

#include <filesystem>
#include <system_error>

namespace samplemodels {

const std::string& Folder()
{
    static const std::string folder = "/usr/share/assimp/models";
    return folder;
}

std::string Path(const std::string& relative)
{
    return Folder() + "/" + relative;
}

bool Installed()
{
    // With an error_code, a failed lookup answers false instead of throwing.
    std::error_code error;
    return std::filesystem::is_directory(Folder(), error);
}

std::string MissingReason()
{
    return "the sample models in " + Folder() + " (Debian package assimp-testmodels) are not installed";
}

}  // namespace samplemodels
