#pragma once
// Small meshes for tests and benchmarks. Builders append to a mesh, keeping
// the face list ended by 0; texture coordinates are left to Finalize.

#include <memory>
#include <vector>

#include "kit/Vector3.h"
#include "mesh/ModelMesh.h"

namespace meshfixtures {

// Deterministic "random" choice of the triangles whose winding a fixture
// scrambles: about half of them.
bool ScrambleFlips(int t);

int AddVertex(ModelMesh& mesh, const Vector3& position);
// Appends triangle (a, b, c) and answers its index.
int AddTriangle(ModelMesh& mesh, int a, int b, int c);
// Appends a triangle with three vertices of its own.
int AddLooseTriangle(ModelMesh& mesh, const Vector3& a, const Vector3& b, const Vector3& c);

struct BoxOptions {
    Vector3 centre{0.0f, 0.0f, 0.0f};
    float halfSize = 1.0f;
    // Shared: 8 vertices used by all 12 triangles. Otherwise every triangle
    // has three vertices of its own.
    bool sharedVertices = true;
    // Flip the triangles chosen by ScrambleFlips (counted within the box).
    bool scrambleWinding = false;
    // With shared vertices: box corner `reuseCorner` (bit 0 = +x, bit 1 = +y,
    // bit 2 = +z) takes the existing vertex `reuseVertex` instead of a new one.
    int reuseCorner = -1;
    int reuseVertex = -1;
};

struct BoxIndices {
    int firstTriangle = 0;  // 12 triangles from here, wound outward unless scrambled
    int corners[8] = {};    // vertex of each corner (shared-vertex boxes only)
};

BoxIndices AddBox(ModelMesh& mesh, const BoxOptions& options = {});
std::unique_ptr<ModelMesh> MakeBox(const BoxOptions& options = {});

// Box (0,0,0)+-1 and box (2,2,2)+-1 sharing the vertex at (1, 1, 1): triangles
// 0..11 and 12..23.
std::unique_ptr<ModelMesh> MakeCornerTouchingBoxes();

// Closed UV sphere of radius 10 round the origin: 32 slices, 33 stacks,
// 1026 vertices, exactly 2048 triangles, wound outward unless scrambled.
std::unique_ptr<ModelMesh> MakeClosedSphere(bool scrambleWinding);

// A full mesh (2048 vertices, 2048 triangles) that no ray from the viewpoints
// can reach: every triangle has a corner at infinity or, with `onALine`, all
// its corners lie on one line. Triangle t is (t, 7t + 1, 13t + 2) modulo 2048.
std::unique_ptr<ModelMesh> MakeUnreachableMesh(bool onALine);

// (b - a) x (c - a) of triangle t, and its centroid.
Vec3d TriangleNormal(const ModelMesh& mesh, int t);
Vec3d TriangleCentroid(const ModelMesh& mesh, int t);

// Every edge is shared by exactly two triangles.
bool IsClosed(const ModelMesh& mesh);

// The members of a set in ascending order.
std::vector<int> Members(const BitSet& set);

// Every triangle of the mesh.
TriangleSet AllTriangles(const ModelMesh& mesh);

}  // namespace meshfixtures
