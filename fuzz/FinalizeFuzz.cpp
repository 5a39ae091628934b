// Finalize on geometry made from arbitrary bytes:
//
//   byte 0      flags: bit 0 raw float32 positions (else small lattice
//               positions, which make coplanar, touching and degenerate
//               triangles likely), bit 1 the mesh brings texture coordinates
//   bytes 1-2   vertex count, bytes 3-4 triangle count (little-endian,
//               capped at the capacities and at what the input holds)
//   then        the positions: 3 x float32 or 3 x int8 (in quarter units)
//   then        the triangles: 3 x int16 vertex indices each, taken as they
//               stand, so indices outside the vertices occur too
//
// Finalize may reverse windings but must keep every triangle's corners, mark
// exactly the vertices in use and leave the counts alone.

#include <cstring>
#include <memory>

#include "FuzzSupport.h"
#include "mesh/ModelMesh.h"

namespace {

class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    std::size_t Left() const { return size_ - at_; }
    std::uint8_t U8() { return at_ < size_ ? data_[at_++] : 0; }
    std::uint16_t U16()
    {
        std::uint16_t low = U8();
        return static_cast<std::uint16_t>(low | (U8() << 8));
    }
    float F32()
    {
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

bool SameCorners(const std::int32_t* a, const std::int32_t* b)
{
    // Finalize only ever exchanges the first and third corner.
    return a[2] == b[2] && ((a[1] == b[1] && a[3] == b[3]) || (a[1] == b[3] && a[3] == b[1]));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const auto mesh = std::make_unique<ModelMesh>();
    static const auto before = std::make_unique<ModelMesh>();
    Input in(data, size);
    const std::uint8_t flags = in.U8();
    const bool rawPositions = flags & 1;
    const bool texCoords = flags & 2;
    const std::size_t vertexBytes = rawPositions ? 12 : 3;
    int vertexCount = in.U16() % (MaxMeshVertices + 1);
    int triangleCount = in.U16() % (MaxMeshTriangles + 1);
    if (static_cast<std::size_t>(vertexCount) > in.Left() / vertexBytes)
        vertexCount = static_cast<int>(in.Left() / vertexBytes);
    const std::size_t triangleBytes = in.Left() - vertexBytes * vertexCount;
    if (static_cast<std::size_t>(triangleCount) > triangleBytes / 6)
        triangleCount = static_cast<int>(triangleBytes / 6);

    mesh->Reset();
    mesh->vertexCount = vertexCount;
    for (int v = 0; v < vertexCount; ++v) {
        Vector3& p = mesh->vertices[v];
        if (rawPositions) {
            p.x = in.F32();
            p.y = in.F32();
            p.z = in.F32();
        } else {
            p.x = static_cast<std::int8_t>(in.U8()) * 0.25f;
            p.y = static_cast<std::int8_t>(in.U8()) * 0.25f;
            p.z = static_cast<std::int8_t>(in.U8()) * 0.25f;
        }
    }
    mesh->triangleCount = triangleCount;
    for (int t = 0; t < triangleCount; ++t) {
        mesh->faces[4 * t] = 3;
        mesh->texFaces[4 * t] = 3;
        for (int k = 1; k <= 3; ++k) {
            mesh->faces[4 * t + k] = static_cast<std::int16_t>(in.U16());
            mesh->texFaces[4 * t + k] = 0;
        }
    }
    mesh->faces[4 * triangleCount] = 0;
    mesh->texFaces[4 * triangleCount] = 0;
    mesh->texCoordCount = texCoords ? 1 : 0;
    before->Assign(*mesh);

    mesh->Finalize();

    fuzz::Require(mesh->vertexCount == vertexCount && mesh->triangleCount == triangleCount,
                  "Finalize keeps the counts");
    fuzz::Require(mesh->texCoordCount == (texCoords ? 1 : 3), "default texture coordinates only when there are none");
    VertexSet used;
    for (int t = 0; t < triangleCount; ++t) {
        const std::int32_t* face = mesh->faces + 4 * t;
        fuzz::Require(face[0] == 3 && SameCorners(face, before->faces + 4 * t),
                      "Finalize keeps the corners of every triangle");
        for (int k = 1; k <= 3; ++k)
            if (mesh->IsVertex(face[k]))
                used.SetRange(face[k], 1);
    }
    for (int v = 0; v < MaxMeshVertices; ++v)
        fuzz::Require(used.Test(v) == mesh->usedVertices.Test(v), "the used vertices are exactly those in use");
    fuzz::Require(mesh->faces[4 * triangleCount] == 0 && mesh->texFaces[4 * triangleCount] == 0,
                  "both lists still end with 0");
    return 0;
}
