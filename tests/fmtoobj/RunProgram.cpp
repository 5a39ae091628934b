/*
 * Starts the built program through the shared runner, with both output streams merged, and lists
 * the .obj files it leaves behind.
 */
#include "RunProgram.h"

#include <algorithm>

namespace fmtoobjtest {

namespace fs = std::filesystem;

ProgramResult RunFmToObjProgram(const fs::path& directory, const std::vector<std::string>& args)
{
    return RunProgram(FMTOOBJ_PATH, args, directory, ErrorStream::Merged, "fmtoobj");
}

std::vector<std::string> ObjFiles(const fs::path& directory)
{
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(directory))
        if (entry.path().extension() == ".obj")
            names.push_back(entry.path().filename().string());
    // directory_iterator gives entries in no specified order, so sorting is what lets tests
    // compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace fmtoobjtest
