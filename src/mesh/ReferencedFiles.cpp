/*
 * Turns a name from a model file into a list of existing files, best match first. Each folder
 * tried adds its exact match, then matches in other letter case, then image files sharing the base
 * name. One result list passes through all the steps, and since duplicates are dropped, a file
 * keeps the place of its earliest match.
 */
#include "mesh/ReferencedFiles.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string_view>

namespace fs = std::filesystem;

namespace {

// The formats the texture loader decodes, most common first.
constexpr std::string_view kImageExtensions[] = {".png", ".tga", ".bmp", ".jpg",  ".jpeg", ".gif",
                                                 ".psd", ".ppm", ".pgm", ".pnm", ".hdr",  ".pic"};

std::string Lower(std::string text)
{
    // The unsigned char parameter matters: tolower is undefined for negative values other than
    // EOF, which plain char can hold for non-ASCII bytes.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

bool IsRegularFile(const fs::path& path)
{
    std::error_code error;
    return fs::is_regular_file(path, error);
}

// The regular files in `folder`, read once for all the names looked for
// there. An unreadable folder has none.
std::vector<fs::path> FolderFiles(const fs::path& folder)
{
    std::vector<fs::path> files;
    std::error_code error;
    fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, error);
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        if (it->is_regular_file(error))
            files.push_back(it->path());
    }
    // Directory order is unspecified; sorting keeps the choice among several matches repeatable.
    std::sort(files.begin(), files.end());
    return files;
}

void AddOnce(std::vector<std::string>& found, const fs::path& path)
{
    // Normalizing makes "models/./skin.png" and "models/skin.png" compare equal.
    std::string text = path.lexically_normal().string();
    if (std::find(found.begin(), found.end(), text) == found.end())
        found.push_back(std::move(text));
}

void FindIn(const fs::path& folder, const fs::path& fileName, bool otherImageExtensions,
            std::vector<std::string>& found)
{
    if (IsRegularFile(folder / fileName))
        AddOnce(found, folder / fileName);
    const std::vector<fs::path> files = FolderFiles(folder);
    const std::string wanted = Lower(fileName.string());
    for (const fs::path& file : files) {
        if (Lower(file.filename().string()) == wanted)
            AddOnce(found, file);
    }
    if (!otherImageExtensions)
        return;
    const std::string stem = Lower(fileName.stem().string());
    // Extensions form the outer loop so that their table order decides the ranking: for skin.pcx,
    // skin.png comes before skin.tga whatever the folder order.
    for (std::string_view extension : kImageExtensions) {
        for (const fs::path& file : files) {
            if (Lower(file.stem().string()) == stem && Lower(file.extension().string()) == extension)
                AddOnce(found, file);
        }
    }
}

}  // namespace

std::vector<std::string> FindReferencedFiles(const std::string& modelPath, const std::string& name,
                                             bool otherImageExtensions)
{
    std::string relative = name;
    std::replace(relative.begin(), relative.end(), '\\', '/');
    const fs::path named(relative);
    std::vector<std::string> found;
    // An empty name, or one ending in a separator, has no last component to look for.
    if (!named.has_filename())
        return found;
    const fs::path modelFolder = fs::path(modelPath).parent_path();
    // For "maps\skin.pcx" this searches maps beside the model first; the call below then looks for
    // skin.pcx in the model's own folder.
    if (named.is_relative() && named.has_parent_path())
        FindIn(modelFolder / named.parent_path(), named.filename(), otherImageExtensions, found);
    FindIn(modelFolder, named.filename(), otherImageExtensions, found);
    return found;
}
