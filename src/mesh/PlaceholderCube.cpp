// AutoCAD files are not read; their import gives a fixed cube instead.

#include "mesh/MeshReaders.h"
#include "mesh/ModelMesh.h"

namespace {

constexpr Vector3 kCubeVertices[8] = {
    {-10, -10, -10}, {-10, -10, 10}, {10, -10, 10}, {10, -10, -10},
    {-10, 10, -10},  {-10, 10, 10},  {10, 10, 10},  {10, 10, -10},
};

// Corners are indices into kCubeVertices, two triangles per side, wound so that (b - a) x (c - a)
// points out of the cube: {0, 3, 2} gives -y.
constexpr int kCubeTriangles[12][3] = {
    {0, 3, 2}, {0, 2, 1}, {3, 7, 6}, {3, 6, 2}, {4, 5, 6}, {4, 6, 7},
    {0, 1, 5}, {0, 5, 4}, {0, 4, 7}, {0, 7, 3}, {2, 6, 5}, {2, 5, 1},
};

}  // namespace

int BuildPlaceholderCube(ModelMesh& mesh, const std::string& /*path*/)
{
    mesh.Reset();
    for (const Vector3& v : kCubeVertices)
        mesh.vertices[mesh.vertexCount++] = v;
    for (const auto& triangle : kCubeTriangles) {
        // Each face takes four slots, its corner count and three indices, so triangle 2 starts at
        // slot 8.
        std::int32_t* face = mesh.faces + 4 * mesh.triangleCount++;
        face[0] = 3;
        face[1] = triangle[0];
        face[2] = triangle[1];
        face[3] = triangle[2];
    }
    // After twelve triangles this zero lands in slot 48, where a thirteenth corner count would
    // stand.
    mesh.faces[4 * mesh.triangleCount] = 0;
    mesh.texFaces[4 * mesh.triangleCount] = 0;
    mesh.Finalize();
    return 0;
}
