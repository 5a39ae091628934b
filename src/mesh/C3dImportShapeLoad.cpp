// Model import: the file choice, the dispatch by extension, the frame choice
// of animated formats, and texture loading.

#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include <stb/stb_image.h>

#include "mesh/C3dImportShape.h"
#include "mesh/ImportFormats.h"
#include "mesh/MeshReaders.h"
#include "mesh/ModelMesh.h"
#include "mesh/ModelTextures.h"
#include "mesh/ReaderFile.h"
#include "platform/FrameHost.h"

namespace {

// Texture images are named by the model file, so they are as untrusted as
// the file: a few bytes of image header can promise gigabytes of pixels.
constexpr int kMaxTextureSide = 4096;

// Import state kept for the whole run.
std::string lastFileName;
std::string lastFailureReason;

std::optional<std::string> Failed(std::string reason)
{
    lastFailureReason = std::move(reason);
    return std::nullopt;
}

// Lists the frames, lets the user pick or type a name, and reads that frame.
// A cancelled choice fails without a reason.
std::optional<std::string> ReadChosenFrame(ModelMesh& mesh, const std::string& path, FrameHost& host,
                                           ImportFormat format, ModelTextures& textures)
{
    const bool quake2 = format == ImportFormat::Quake2;
    std::string reason;
    std::vector<std::string> names;
    int listed = quake2 ? ListMd2Frames(path, names, &reason) : ListFlexFrames(path, names, &reason);
    if (listed < 0)
        return Failed(reason);
    std::optional<std::string> frameName = host.AskFrameName(names);
    if (!frameName)
        return Failed("");
    int read = quake2 ? ReadMd2Frame(mesh, path, &*frameName, &reason, &textures)
                      : ReadFlexFrame(mesh, path, &*frameName, &reason);
    if (read < 0)
        return Failed(reason);
    return frameName;
}

std::string NotFoundLine(const std::vector<std::string>& names)
{
    std::string line = "Texture image not found or not readable:";
    for (std::size_t i = 0; i < names.size(); ++i)
        line += (i == 0 ? " '" : ", '") + names[i] + "'";
    return line + "; the faces that wear it are shown plain.";
}

}  // namespace

const std::string& C3dImportShape::LastFileName()
{
    return lastFileName;
}

const std::string& C3dImportShape::LastFailureReason()
{
    return lastFailureReason;
}

std::optional<std::string> C3dImportShape::Load(ModelMesh& mesh, const std::string& fileName, FrameHost& host)
{
    lastFailureReason.clear();
    texturesNotFound_.clear();
    // A fresh, empty shape at the origin.
    ResetGeometry();
    SetName("3D Shape");
    SetLocalTransform(C3dTransform{});

    if (fileName.empty()) {
        std::optional<std::string> chosen = host.AskOpenFile(FileDialogFor(kImportDefaultExtension, kImportFilter));
        if (!chosen)
            return Failed("");
        lastFileName = *chosen;
    } else {
        lastFileName = fileName;
    }
    const std::string path = lastFileName;

    const ImportFormatRow* row = FindImportFormat(path);
    if (row == nullptr) {
        const std::size_t nameStart = path.find_last_of("/\\") + 1;  // 0 when there is no folder
        const std::size_t dot = path.rfind('.');
        return Failed(dot == std::string::npos || dot < nameStart
                          ? "no file extension"
                          : "unknown file extension '" + path.substr(dot) + "'");
    }

    std::string reason;
    ModelTextures textures;
    switch (row->format) {
    case ImportFormat::DirectX:
        // The file is read straight into the shape; the mesh takes its
        // geometry as it stands, without Finalize.
        if (ReadDirectXFile(*this, path, &reason) < 0)
            return Failed(reason);
        mesh.Reset();
        if (!ReadIntoMesh(mesh, nullptr, true))
            return Failed("the shape does not fit into the mesh");
        break;
    case ImportFormat::AutoCad:
        BuildPlaceholderCube(mesh, path);
        break;
    case ImportFormat::Wavefront:
        if (ReadObjFile(mesh, path, &reason, &textures) < 0)
            return Failed(reason);
        break;
    case ImportFormat::Studio3d:
        if (Read3dsFile(mesh, path, &reason, &textures) < 0)
            return Failed(reason);
        break;
    case ImportFormat::Quake2:
    case ImportFormat::FlexModel:
        if (!ReadChosenFrame(mesh, path, host, row->format, textures))
            return std::nullopt;
        break;
    }
    if (row->format != ImportFormat::DirectX) {
        if (!SetFromMesh(mesh, ""))
            return Failed("the mesh could not be turned into a shape");
        ShowFileTextures(mesh, textures, path, row->format == ImportFormat::Quake2);
    }
    if (!texturesNotFound_.empty())
        host.SetStatusText(NotFoundLine(texturesNotFound_));

    // The file chosen in the dialog names the shape too: "File object: "
    // alone tells the user nothing.
    SetName("File object: " + path);
    return lastFileName;
}

void C3dImportShape::ShowFileTextures(const ModelMesh& mesh, const ModelTextures& textures,
                                      const std::string& path, bool quake2)
{
    int skinned = ApplyTextureRuns(path, textures.runs, !quake2);
    if (quake2 && skinned == 0) {
        // MD2 skins are named by paths inside the game's folders, or not
        // named at all; the skin a model comes with usually lies beside it
        // under the model's own name.
        const std::string ownName = std::filesystem::path(path).filename().string();
        skinned = ApplyTextureRuns(path, {{0, mesh.SafeTriangleCount(), ownName}}, false);
        if (skinned == 0 && !textures.runs.empty())
            texturesNotFound_.push_back(textures.runs.front().texture);
    }
    if (skinned > 0)
        SetCornerTexCoordsFromMesh(mesh, textures);
}

const C3dTexture* C3dImportShape::OnLoadTexture(const std::string& textureName)
{
    // Only a regular file (a pipe would block, a device never end), and only
    // an image whose header stays within the texture size; both checked
    // before any pixel is decoded.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(OpenRegularFile(textureName, nullptr), std::fclose);
    if (!file)
        return nullptr;
    int width = 0, height = 0, channels = 0;
    if (!stbi_info_from_file(file.get(), &width, &height, &channels) || width > kMaxTextureSide ||
        height > kMaxTextureSide)
        return nullptr;
    std::unique_ptr<stbi_uc, void (*)(void*)> pixels(stbi_load_from_file(file.get(), &width, &height, &channels, 4),
                                                      stbi_image_free);
    if (!pixels)
        return nullptr;
    try {
        std::vector<std::uint8_t> rgba(pixels.get(), pixels.get() + std::size_t(width) * std::size_t(height) * 4);
        pixels.reset();
        auto texture = std::make_unique<C3dTexture>();
        if (!texture->CreateFromRgba(width, height, rgba))
            return nullptr;
        return AdoptTexture(std::move(texture));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
