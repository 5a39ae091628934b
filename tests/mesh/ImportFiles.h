#pragma once
// Model files for import tests: little-endian byte assembly for binary
// fixtures, 3D Studio chunks, images, the folder of the third-party sample
// models, and what a reader gives besides the mesh.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "SampleModels.h"
#include "mesh/ModelMesh.h"
#include "mesh/ModelTextures.h"

namespace importfiles {

// The path of a sample model, e.g. Sample("MD2/sydney.md2"); a test that
// reads one skips when they are not installed.
inline std::string Sample(const std::string& relative)
{
    return samplemodels::Path(relative);
}

// Little-endian writer for binary fixtures.
class Bytes {
public:
    Bytes& U8(std::uint8_t v)
    {
        data.push_back(v);
        return *this;
    }
    Bytes& U16(std::uint16_t v) { return U8(std::uint8_t(v)).U8(std::uint8_t(v >> 8)); }
    Bytes& I16(std::int16_t v) { return U16(static_cast<std::uint16_t>(v)); }
    Bytes& U32(std::uint32_t v) { return U16(std::uint16_t(v)).U16(std::uint16_t(v >> 16)); }
    Bytes& I32(std::int32_t v) { return U32(static_cast<std::uint32_t>(v)); }
    Bytes& F32(float v)
    {
        std::uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        return U32(bits);
    }
    // A fixed-width text field, zero-filled; the text may fill it entirely.
    Bytes& Text(const std::string& text, std::size_t width)
    {
        for (std::size_t i = 0; i < width; ++i)
            U8(i < text.size() ? std::uint8_t(text[i]) : 0);
        return *this;
    }
    Bytes& Append(const std::vector<std::uint8_t>& more)
    {
        data.insert(data.end(), more.begin(), more.end());
        return *this;
    }
    void PutI32(std::size_t at, std::int32_t v)
    {
        for (int i = 0; i < 4; ++i)
            data[at + i] = std::uint8_t(static_cast<std::uint32_t>(v) >> (8 * i));
    }
    std::size_t Size() const { return data.size(); }

    std::vector<std::uint8_t> data;
};

// The 12 faces, wound outward, of a box whose corner i lies on the high side
// of x, y and z where bits 0, 1 and 2 of i are set.
inline constexpr int kBoxFaces[12][3] = {{0, 2, 3}, {0, 3, 1}, {4, 5, 7}, {4, 7, 6}, {0, 1, 5}, {0, 5, 4},
                                         {2, 6, 7}, {2, 7, 3}, {0, 4, 6}, {0, 6, 2}, {1, 3, 7}, {1, 7, 5}};

using Chunk = std::vector<std::uint8_t>;

// A 3D Studio chunk: id, length (6 + body, changed by `lengthChange` to make
// a broken one), body.
inline Chunk MakeChunk(std::uint16_t id, const Chunk& body, std::int64_t lengthChange = 0)
{
    Bytes bytes;
    bytes.U16(id).U32(static_cast<std::uint32_t>(6 + std::int64_t(body.size()) + lengthChange)).Append(body);
    return bytes.data;
}

inline Chunk Join(std::initializer_list<Chunk> chunks)
{
    Chunk all;
    for (const Chunk& c : chunks)
        all.insert(all.end(), c.begin(), c.end());
    return all;
}

// A 24-bit BMP image of one colour.
inline std::vector<std::uint8_t> SolidBmp(int width, int height)
{
    const int rowBytes = (3 * width + 3) / 4 * 4;
    Bytes b;
    b.Text("BM", 2).U32(std::uint32_t(54 + rowBytes * height)).U32(0).U32(54);
    b.U32(40).I32(width).I32(height).U16(1).U16(24).U32(0).U32(std::uint32_t(rowBytes * height));
    b.I32(2835).I32(2835).U32(0).U32(0);
    for (int row = 0; row < height; ++row)
        for (int i = 0; i < rowBytes; ++i)
            b.U8(i < 3 * width ? 200 : 0);
    return b.data;
}

// The runs of a reader's textures as (first face, face count, name).
inline std::vector<std::tuple<int, int, std::string>> RunList(const ModelTextures& textures)
{
    std::vector<std::tuple<int, int, std::string>> list;
    for (const TextureRun& run : textures.runs)
        list.emplace_back(run.firstFace, run.faceCount, run.texture);
    return list;
}

// True when two meshes hold the same vertices, triangles and texture data.
inline bool SameMeshData(const ModelMesh& a, const ModelMesh& b)
{
    const int words = 4 * a.triangleCount + 1;
    return a.vertexCount == b.vertexCount && a.triangleCount == b.triangleCount &&
           a.texCoordCount == b.texCoordCount && std::equal(a.vertices, a.vertices + a.vertexCount, b.vertices) &&
           std::equal(a.faces, a.faces + words, b.faces) && std::equal(a.texFaces, a.texFaces + words, b.texFaces) &&
           std::equal(a.texCoords, a.texCoords + a.texCoordCount, b.texCoords, [](const TexCoord& p, const TexCoord& q) {
               return p.u == q.u && p.v == q.v;
           });
}

}  // namespace importfiles
