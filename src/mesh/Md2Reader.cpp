// Quake 2 MD2 import: the frame list, and one frame read as a mesh.

#include <cstdint>
#include <string>
#include <vector>

#include "flexformat/FlexFormat.h"
#include "flexformat/LittleEndian.h"
#include "mesh/MeshReaders.h"
#include "mesh/ModelMesh.h"
#include "mesh/ModelTextures.h"
#include "mesh/ReaderFile.h"

namespace {

constexpr std::size_t kHeaderSize = 68;
// The record sizes are 64-bit so that their products with the header's 32-bit counts are computed
// in 64 bits and cannot wrap.
constexpr std::int64_t kFrameHeaderSize = 40;  // scale, translate, name
constexpr std::int64_t kFrameNameOffset = 24;
constexpr std::int64_t kFrameVertexSize = 4;
// Three 16-bit vertex indices, then three 16-bit texture coordinate indices.
constexpr std::int64_t kTriangleSize = 12;
constexpr std::int64_t kTexCoordSize = 4;
constexpr std::size_t kSkinNameSize = 64;

// Raw values as the file gives them, possibly negative or far too large. ReadHeader judges none of
// them; CheckFrames, ReadFrame and ReadSkin each test the fields they are about to use.
struct Md2Header {
    std::int32_t skinWidth = 0;
    std::int32_t skinHeight = 0;
    std::int32_t skinCount = 0;
    std::int32_t skinsOffset = 0;
    std::int32_t frameSize = 0;
    std::int32_t vertexCount = 0;
    std::int32_t texCoordCount = 0;
    std::int32_t triangleCount = 0;
    std::int32_t frameCount = 0;
    std::int32_t texCoordsOffset = 0;
    std::int32_t trianglesOffset = 0;
    std::int32_t framesOffset = 0;
};

// The fields of the 68-byte header that the import uses; identifier and
// version are not examined.
bool ReadHeader(ReaderFile& file, Md2Header& header, std::string* reason)
{
    std::uint8_t bytes[kHeaderSize];
    if (!file.ReadAt(0, bytes, sizeof bytes))
        return FailWith(reason, "file too short for an MD2 header");
    // Fields are picked by byte offset, and the file's order differs from the struct's: frameSize
    // at 16 comes before skinCount at 20.
    header.skinWidth = GetInt32LE(bytes + 8);
    header.skinHeight = GetInt32LE(bytes + 12);
    header.frameSize = GetInt32LE(bytes + 16);
    header.skinCount = GetInt32LE(bytes + 20);
    header.vertexCount = GetInt32LE(bytes + 24);
    header.texCoordCount = GetInt32LE(bytes + 28);
    header.triangleCount = GetInt32LE(bytes + 32);
    header.frameCount = GetInt32LE(bytes + 40);
    header.skinsOffset = GetInt32LE(bytes + 44);
    header.texCoordsOffset = GetInt32LE(bytes + 48);
    header.trianglesOffset = GetInt32LE(bytes + 52);
    header.framesOffset = GetInt32LE(bytes + 56);
    return true;
}

// True when `count` records of `size` bytes at `offset` lie inside the file.
bool Holds(const ReaderFile& file, std::int32_t offset, std::int64_t count, std::int64_t size)
{
    // The signs are tested first because the casts would turn -1 into a huge unsigned number. The
    // product of two 32-bit values stays below 2^63, so it fits.
    return offset >= 0 && count >= 0 && size >= 0 && file.Holds(std::uint64_t(offset), std::uint64_t(count * size));
}

// The frames must each be at least minFrameSize bytes and all lie in the file.
bool CheckFrames(const ReaderFile& file, const Md2Header& header, std::int64_t minFrameSize, std::string* reason)
{
    if (header.frameCount < 0)
        return FailWith(reason, "negative frame count");
    // Both callers ask for at least kFrameHeaderSize, so a frame size that passes is also a
    // positive step for their loops. Larger frames are accepted and their extra bytes skipped.
    if (header.frameSize < minFrameSize)
        return FailWith(reason, "frame size " + std::to_string(header.frameSize) + " is below the " +
                                std::to_string(minFrameSize) + " bytes a frame needs");
    if (!Holds(file, header.framesOffset, header.frameCount, header.frameSize))
        return FailWith(reason, "frames run past the end of the file");
    return true;
}

// Used for listing and for searching alike, so a name taken from ListMd2Frames compares equal when
// it is passed back to ReadMd2Frame.
std::string FrameName(const std::uint8_t* frameHeader)
{
    return GetFlexText(frameHeader + kFrameNameOffset, kFlexFrameNameSize);
}

// Checks all counts and ranges first, then fills the mesh arrays, and sets the mesh's counts last.
// A failure midway leaves some array entries written, so the caller must reset the mesh.
bool ReadFrame(ModelMesh& mesh, ReaderFile& file, const Md2Header& header, const std::string* frameName,
               std::string* reason)
{
    if (header.vertexCount < 0 || header.texCoordCount < 0 || header.triangleCount < 0)
        return FailWith(reason, "negative count in the header");
    // The three upper limits must hold before any loop below runs, since those loops write
    // straight into the mesh's arrays without further bounds checks.
    if (header.vertexCount > MaxMeshVertices)
        return FailWith(reason, "more than 2048 vertices");
    if (header.texCoordCount > MaxMeshTexCoords)
        return FailWith(reason, "more than 2048 texture coordinates");
    if (header.triangleCount > MaxMeshTriangles)
        return FailWith(reason, "more than 2048 triangles");
    if (header.triangleCount == 0)
        return FailWith(reason, "no triangles");
    if (!Holds(file, header.trianglesOffset, header.triangleCount, kTriangleSize))
        return FailWith(reason, "triangles run past the end of the file");
    if (!Holds(file, header.texCoordsOffset, header.texCoordCount, kTexCoordSize))
        return FailWith(reason, "texture coordinates run past the end of the file");
    // Stricter than the lister, which needs only the frame headers: with 100 vertices a frame must
    // have at least 40 + 4 * 100 = 440 bytes.
    if (!CheckFrames(file, header, kFrameHeaderSize + kFrameVertexSize * header.vertexCount, reason))
        return false;
    // The frame search below relies on at least one frame: with a null frameName it stops at frame
    // 0 and so never reaches the message that dereferences the name.
    if (header.frameCount == 0)
        return FailWith(reason, "no frames");

    // Triangles. A vertex index outside the vertex list fails the read. A
    // texture index that names no coordinate is kept as it stands, as the
    // OBJ reader keeps one: the view draws that corner at (0, 0) and the
    // exporter writes coordinate 0 for it. A file without coordinates gets
    // the mesh's default ones from Finalize.
    std::vector<std::uint8_t> bytes(std::size_t(header.triangleCount * kTriangleSize));
    if (!file.ReadAt(std::uint64_t(header.trianglesOffset), bytes.data(), bytes.size()))
        return FailWith(reason, "the file could not be read");
    for (int t = 0; t < header.triangleCount; ++t) {
        const std::uint8_t* p = bytes.data() + kTriangleSize * t;
        // Each triangle takes four slots, the corner count and then three indices: triangle 2 has
        // its 3 in slot 8 and its corners in slots 9 to 11.
        mesh.faces[4 * t] = 3;
        mesh.texFaces[4 * t] = 3;
        for (int k = 0; k < 3; ++k) {
            int vertex = GetInt16LE(p + 2 * k);
            int texCoord = GetInt16LE(p + 6 + 2 * k);
            // As there is at least one triangle, this also turns away a file whose vertex count is
            // 0.
            if (vertex < 0 || vertex >= header.vertexCount)
                return FailWith(reason, "triangle uses vertex " + std::to_string(vertex) + " of " +
                                        std::to_string(header.vertexCount));
            mesh.faces[4 * t + 1 + k] = vertex;
            mesh.texFaces[4 * t + 1 + k] = texCoord;
        }
    }

    // The chosen frame: by name, or the first one.
    std::uint64_t frameAt = std::uint64_t(header.framesOffset);
    std::uint8_t frameHeader[kFrameHeaderSize];
    // The end test sits inside the loop so that running out of frames is reported as a missing
    // name. Where several frames share a name, the first one is taken.
    for (int f = 0;; ++f, frameAt += std::uint64_t(header.frameSize)) {
        if (f == header.frameCount)
            return FailWith(reason, "no frame named '" + *frameName + "'");
        if (!file.ReadAt(frameAt, frameHeader, sizeof frameHeader))
            return FailWith(reason, "the file could not be read");
        if (frameName == nullptr || FrameName(frameHeader) == *frameName)
            break;
    }
    const float scale[3] = {GetFloat32LE(frameHeader), GetFloat32LE(frameHeader + 4), GetFloat32LE(frameHeader + 8)};
    const float translate[3] = {GetFloat32LE(frameHeader + 12), GetFloat32LE(frameHeader + 16),
                                GetFloat32LE(frameHeader + 20)};
    // The buffer is reused; the triangle bytes in it have already been copied into the mesh.
    bytes.resize(std::size_t(header.vertexCount * kFrameVertexSize));
    if (!file.ReadAt(frameAt + kFrameHeaderSize, bytes.data(), bytes.size()))
        return FailWith(reason, "the file could not be read");
    for (int v = 0; v < header.vertexCount; ++v) {
        const std::uint8_t* p = bytes.data() + kFrameVertexSize * v;
        // Positions are stored as one byte per axis and expanded with the frame's own scale and
        // offset: byte 10 with scale 0.5 and translate -3 gives 10 * 0.5 - 3 = 2. The record's
        // fourth byte is not used.
        mesh.vertices[v] = {float(p[0]) * scale[0] + translate[0], float(p[1]) * scale[1] + translate[1],
                            float(p[2]) * scale[2] + translate[2]};
    }

    // Texture coordinates stay in skin pixels.
    bytes.resize(std::size_t(header.texCoordCount * kTexCoordSize));
    if (!file.ReadAt(std::uint64_t(header.texCoordsOffset), bytes.data(), bytes.size()))
        return FailWith(reason, "the file could not be read");
    for (int i = 0; i < header.texCoordCount; ++i) {
        const std::uint8_t* p = bytes.data() + kTexCoordSize * i;
        mesh.texCoords[i] = TexCoord{float(GetInt16LE(p)), float(GetInt16LE(p + 2)), 0.0f};
    }

    mesh.vertexCount = header.vertexCount;
    mesh.texCoordCount = header.texCoordCount;
    mesh.triangleCount = header.triangleCount;
    // A 0 in the corner count slot after the last triangle ends each list, as ModelMesh::Reset
    // does for an empty mesh.
    mesh.faces[4 * mesh.triangleCount] = 0;
    mesh.texFaces[4 * mesh.triangleCount] = 0;
    TriangleSet all;
    all.SetRange(0, mesh.triangleCount);
    // AddGroup copies the set, so passing a local one is fine.
    if (!mesh.AddGroup("mesh", &all))
        return FailWith(reason, "out of memory");
    return true;
}

// The first skin, on every triangle; texture coordinates are in pixels of the
// skin size the header gives. A skin list that does not fit the file names
// no skin.
void ReadSkin(ReaderFile& file, const Md2Header& header, int triangleCount, ModelTextures& textures)
{
    // Starting from defaults means nothing from an earlier model survives, even when the function
    // returns early without a skin.
    textures = ModelTextures{};
    textures.vFromBottom = false;
    // The spans are set only as a pair; if either size is zero or negative, both keep their
    // defaults.
    if (header.skinWidth > 0 && header.skinHeight > 0) {
        textures.uSpan = float(header.skinWidth);
        textures.vSpan = float(header.skinHeight);
    }
    std::uint8_t name[kSkinNameSize];
    // Only the first name has to lie in the file, since the others are not read, whatever
    // skinCount says.
    if (header.skinCount <= 0 || !Holds(file, header.skinsOffset, 1, kSkinNameSize) ||
        !file.ReadAt(std::uint64_t(header.skinsOffset), name, sizeof name))
        return;
    const std::string skin = GetFlexText(name, kSkinNameSize);
    if (!skin.empty())
        textures.runs.push_back({0, triangleCount, skin});
}

}  // namespace

int ListMd2Frames(const std::string& path, std::vector<std::string>& names, std::string* reason)
{
    names.clear();
    ReaderFile file;
    Md2Header header;
    // The order matters: the header can be read only from an open file, and the frames checked
    // only with a filled header. `names` is already empty here, so a failure returns an empty
    // list.
    if (!file.Open(path, reason) || !ReadHeader(file, header, reason) ||
        !CheckFrames(file, header, kFrameHeaderSize, reason))
        return -1;
    std::uint64_t at = std::uint64_t(header.framesOffset);
    for (int f = 0; f < header.frameCount; ++f, at += std::uint64_t(header.frameSize)) {
        std::uint8_t frameHeader[kFrameHeaderSize];
        if (!file.ReadAt(at, frameHeader, sizeof frameHeader)) {
            names.clear();
            SetReason(reason, "the file could not be read");
            return -1;
        }
        names.push_back(FrameName(frameHeader));
    }
    return header.frameCount;
}

int ReadMd2Frame(ModelMesh& mesh, const std::string& path, const std::string* frameName, std::string* reason,
                 ModelTextures* textures)
{
    // Needed before reading because groups are appended and Finalize only adds to the used
    // vertices; leftovers of an earlier model would otherwise stay.
    mesh.Reset();
    ReaderFile file;
    Md2Header header;
    if (!file.Open(path, reason) || !ReadHeader(file, header, reason) ||
        !ReadFrame(mesh, file, header, frameName, reason)) {
        mesh.Reset();
        return -1;
    }
    // Runs before the file is closed, as it still reads from it, and after ReadFrame, which sets
    // the triangle count. Flips made later by Finalize swap corners but keep triangle numbers, so
    // the skin's run stays valid.
    if (textures != nullptr)
        ReadSkin(file, header, mesh.triangleCount, *textures);
    file.Close();
    mesh.Finalize();
    return 0;
}
