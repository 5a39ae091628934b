/*
 * Gives the fuzz targets a directory of their own for input files, checks that stop the process,
 * and a mesh built from raw bytes. The directory comes into being when WriteInput, ClearScratch or
 * ScratchDirectory first reaches TheScratch. The Require checks all end in Fail, so the first
 * broken rule aborts and later ones are not looked at. DecodeMesh needs no file: it pulls its
 * numbers from an Input cursor that supplies zeros once the bytes run out.
 */
#include "FuzzSupport.h"

#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include <unistd.h>

#include "mesh/ModelMesh.h"

namespace fuzz {

namespace {

class Scratch {
public:
    Scratch()
    {
        std::error_code error;
        std::filesystem::path base = std::filesystem::is_directory("/dev/shm", error)
                                         ? std::filesystem::path("/dev/shm")
                                         : std::filesystem::temp_directory_path();
        path_ = (base / ("vardelin-fuzz-" + std::to_string(::getpid()))).string();
        // Process ids get reused, and an aborted run leaves its directory behind because abort
        // skips the destructor, so old contents are cleared first.
        std::filesystem::remove_all(path_, error);
        std::filesystem::create_directories(path_);
    }
    ~Scratch()
    {
        std::error_code error;
        std::filesystem::remove_all(path_, error);
    }

    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

Scratch& TheScratch()
{
    static Scratch scratch;
    return scratch;
}

}  // namespace

const std::string& ScratchDirectory()
{
    return TheScratch().Path();
}

std::string WriteInput(const std::string& name, const std::uint8_t* data, std::size_t size)
{
    std::string path = ScratchDirectory() + "/" + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    // Closing flushes the buffered bytes, so the test below also catches a write that fails only
    // at that point.
    out.close();
    if (!out)
        Fail("cannot write the input file " + path);
    return path;
}

void ClearScratch(const std::string& keep)
{
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(ScratchDirectory(), error)) {
        if (entry.path().filename() != keep)
            std::filesystem::remove_all(entry.path(), error);
    }
}

void Fail(const std::string& what)
{
    std::fprintf(stderr, "fuzz check failed: %s\n", what.c_str());
    std::fflush(stderr);
    std::abort();
}

void RequireSoundMesh(const ModelMesh& mesh, bool textureFaces)
{
    // The counts come first because the loops below use them as array bounds.
    Require(mesh.vertexCount >= 0 && mesh.vertexCount <= MaxMeshVertices, "vertex count within the capacity");
    Require(mesh.triangleCount >= 0 && mesh.triangleCount <= MaxMeshTriangles, "triangle count within the capacity");
    Require(mesh.texCoordCount >= 0 && mesh.texCoordCount <= MaxMeshTexCoords,
            "texture coordinate count within the capacity");
    Require(mesh.groupCount >= 0 && mesh.groupCount <= MaxGroups, "group count within the capacity");
    for (int t = 0; t < mesh.triangleCount; ++t) {
        // Triangle t fills the four slots from 4 * t: the count 3, then three vertex indices.
        // Triangle 2 has its count in slot 8 and its indices in 9 to 11.
        Require(mesh.faces[4 * t] == 3, "every face run has the count 3");
        Require(!textureFaces || mesh.texFaces[4 * t] == 3, "every texture face run has the count 3");
        for (int k = 1; k <= 3; ++k)
            Require(mesh.IsVertex(mesh.faces[4 * t + k]), "every face names a vertex of the mesh");
    }
    Require(mesh.faces[4 * mesh.triangleCount] == 0, "the face list ends with 0");
    Require(!textureFaces || mesh.texFaces[4 * mesh.triangleCount] == 0, "the texture face list ends with 0");
    for (int g = 0; g < MaxGroups; ++g) {
        bool used = g < mesh.groupCount;
        // The equality works both ways: a missing set below the count fails, and so does a
        // leftover set at or above it.
        Require(used == (mesh.groups[g] != nullptr), "group slots below the group count hold sets, others none");
    }
}

void RequireEmptyMesh(const ModelMesh& mesh)
{
    Require(mesh.vertexCount == 0 && mesh.triangleCount == 0 && mesh.texCoordCount == 0 && mesh.groupCount == 0,
            "a failed read leaves the mesh empty");
}

namespace {

class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    std::size_t Left() const { return size_ - at_; }
    // Reading past the end gives 0 and leaves the position alone, so Left never wraps below zero.
    std::uint8_t U8() { return at_ < size_ ? data_[at_++] : 0; }
    std::uint16_t U16()
    {
        // The low byte is read in a statement of its own because the operands of | have no fixed
        // order. The bytes 34 12 (hex) give 0x1234.
        std::uint16_t low = U8();
        return static_cast<std::uint16_t>(low | (U8() << 8));
    }
    float F32()
    {
        // Any bit pattern is accepted, so NaN and infinities can come out.
        std::uint32_t bits = U16();
        bits |= std::uint32_t{U16()} << 16;
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

}  // namespace

std::uint8_t DecodeMesh(const std::uint8_t* data, std::size_t size, ModelMesh& mesh)
{
    Input in(data, size);
    const std::uint8_t flags = in.U8();
    const bool rawPositions = flags & 1;
    const bool texCoords = flags & 2;
    const std::size_t vertexBytes = rawPositions ? 12 : 3;
    // The remainder by capacity + 1 keeps a count that fits, a full mesh included, and folds
    // larger ones into range.
    int vertexCount = in.U16() % (MaxMeshVertices + 1);
    int triangleCount = in.U16() % (MaxMeshTriangles + 1);
    if (static_cast<std::size_t>(vertexCount) > in.Left() / vertexBytes)
        vertexCount = static_cast<int>(in.Left() / vertexBytes);
    // Vertices are served first and triangles get the rest. With 60 bytes left and 8 lattice
    // vertices, 24 bytes go to positions and the other 36 allow at most 6 triangles.
    const std::size_t triangleBytes = in.Left() - vertexBytes * vertexCount;
    if (static_cast<std::size_t>(triangleCount) > triangleBytes / 6)
        triangleCount = static_cast<int>(triangleBytes / 6);

    mesh.Reset();
    mesh.vertexCount = vertexCount;
    for (int v = 0; v < vertexCount; ++v) {
        Vector3& p = mesh.vertices[v];
        if (rawPositions) {
            p.x = in.F32();
            p.y = in.F32();
            p.z = in.F32();
        } else {
            // The byte is taken as signed, so 0xFF becomes -0.25 and the range is -32 to 31.75.
            p.x = static_cast<std::int8_t>(in.U8()) * 0.25f;
            p.y = static_cast<std::int8_t>(in.U8()) * 0.25f;
            p.z = static_cast<std::int8_t>(in.U8()) * 0.25f;
        }
    }
    mesh.triangleCount = triangleCount;
    for (int t = 0; t < triangleCount; ++t) {
        mesh.faces[4 * t] = 3;
        mesh.texFaces[4 * t] = 3;
        for (int k = 1; k <= 3; ++k) {
            mesh.faces[4 * t + k] = static_cast<std::int16_t>(in.U16());
            mesh.texFaces[4 * t + k] = 0;
        }
    }
    // Both lists get their end mark even without triangles, when it stands in slot 0.
    mesh.faces[4 * triangleCount] = 0;
    mesh.texFaces[4 * triangleCount] = 0;
    mesh.texCoordCount = texCoords ? 1 : 0;
    return flags;
}

}  // namespace fuzz
