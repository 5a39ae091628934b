// Finalize on geometry made from arbitrary bytes (fuzz::DecodeMesh).
//
// Finalize may reverse windings but must keep every triangle's corners, mark
// exactly the vertices in use and leave the counts alone.

#include <cstring>
#include <memory>

#include "FuzzSupport.h"
#include "mesh/ModelMesh.h"

namespace {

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
    const std::uint8_t flags = fuzz::DecodeMesh(data, size, *mesh);
    const bool texCoords = flags & 2;
    const int vertexCount = mesh->vertexCount, triangleCount = mesh->triangleCount;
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
