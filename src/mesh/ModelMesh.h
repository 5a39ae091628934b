#pragma once
// ModelMesh: the fixed-capacity mesh container. Geometry lives in arrays inside
// the object, triangles in count-prefixed face-data form: triangle t occupies
// words 4t..4t+3 of `faces` (3, a, b, c) and the word at 4 * triangleCount is 0.
// `texFaces` has the same shape with indices into `texCoords`. The winding
// a, b, c is the front side: the normal is (b - a) x (c - a).
//
// The mesh owns the sets of its named triangle groups; copying a mesh copies
// them, so no two meshes ever share a set.
//
// Readers fill the arrays and keep the counts within the capacities, then call
// Finalize. The queries check their arguments and answer false (or do
// nothing) when they are out of range; a face index outside
// 0..vertexCount-1 names no vertex and is never used to index an array.
//
// About 115 KB: keep instances on the heap or inside other heap objects.

#include <cstdint>
#include <memory>
#include <string>

#include "mesh/BitSet.h"
#include "kit/Vector3.h"
#include "mesh/TrianglePlane.h"

class C3dFrame;
class C3dShape;

constexpr int MaxMeshVertices = 2048;
constexpr int MaxMeshTriangles = 2048;
constexpr int MaxMeshTexCoords = 2048;
constexpr int MaxGroups = 54;
constexpr int MaxFaceWords = 4 * MaxMeshTriangles + 1;

struct TexCoord {
    float u = 0.0f;
    float v = 0.0f;
    float w = 0.0f;  // never written by the system
};

class ModelMesh {
public:
    ModelMesh();
    ModelMesh(const ModelMesh& other);
    ModelMesh& operator=(const ModelMesh& other);
    ~ModelMesh() = default;

    // Releases the group sets, empties both sets and sets every count to 0.
    void Reset();
    // Copies everything; group sets are duplicated, never shared.
    void Assign(const ModelMesh& other);

    // The vertex indices of triangle t. False when t is not a triangle of the
    // mesh, and also when one of its indices is not a vertex of the mesh; in
    // the latter case a, b and c still hold the stored indices.
    bool GetTriangle(int t, int& a, int& b, int& c) const;
    // Searches triangles cursor+1, cursor+2, ... for one using vertex v and
    // leaves the cursor on it; a cursor of -1 starts at triangle 0. When none
    // is found, or v is not a vertex of the mesh, the cursor becomes -1.
    bool FindTriangleWithVertex(int& cursor, int v) const;
    int EdgeCount() const;
    // Edge e runs from corner e mod 3 of triangle e / 3 to the next corner.
    // False when e is out of range or an end is not a vertex of the mesh.
    bool GetEdge(int e, int& p, int& q) const;
    // Like FindTriangleWithVertex, over edges joining p and q in either order.
    bool FindEdge(int& cursor, int p, int q) const;
    bool GetVertex(int v, Vector3& position) const;

    // Adds a group in slot groupCount holding an empty set, or a copy of
    // `source`. False when all 54 slots are taken.
    bool AddGroup(const std::string& name, const TriangleSet* source = nullptr);
    // Removes group g and moves the later groups down one slot.
    void DeleteGroup(int g);
    // First slot whose name matches exactly, or -1.
    int FindGroup(const std::string& name) const;

    // Reverses the winding of triangle t by exchanging its first and third
    // index, in faces and texFaces alike.
    void FlipTriangle(int t);

    static TrianglePlane BuildTrianglePlane(const Vector3& a, const Vector3& b, const Vector3& c);
    // Casts a ray at the triangle of `plane`. `hit` receives the point where
    // the ray meets the plane (unchanged when the ray is parallel to it). A hit
    // behind the origin misses; a hit exactly on an edge is inside.
    static bool IntersectRay(const TrianglePlane& plane, const Vec3d& origin, const Vec3d& direction,
                             Vec3d& hit);

    // Run by every reader after filling the mesh: adds the vertices that
    // triangles use to usedVertices, supplies default texture coordinates when
    // there are none, and turns the triangles to face outward: first those
    // seen from six viewpoints around the origin, then their neighbours.
    void Finalize();

    // Reads a kit shape's vertices and faces back (polygons as fans of
    // triangles); texture data and groups stay. With geometryOnly the vertices
    // are taken as the shape holds them; otherwise each is taken where it
    // stands in the world, relative to `reference` (null: the world). False,
    // with the mesh unchanged, when the shape exceeds the capacities.
    bool LoadFromShape(const C3dShape& shape, const C3dFrame* reference, bool geometryOnly);

    // Triangle and vertex counts clipped to the capacities, for loops that
    // must stay inside the arrays whatever a reader stored.
    int SafeTriangleCount() const;
    int SafeVertexCount() const;
    // True when v is a vertex of the mesh (0 <= v < vertexCount).
    bool IsVertex(int v) const { return v >= 0 && v < SafeVertexCount(); }

    int vertexCount = 0;
    int triangleCount = 0;
    int texCoordCount = 0;
    Vector3 vertices[MaxMeshVertices];
    TexCoord texCoords[MaxMeshTexCoords];
    std::int32_t faces[MaxFaceWords] = {};
    std::int32_t texFaces[MaxFaceWords] = {};
    int groupCount = 0;
    std::string groupNames[MaxGroups];
    std::unique_ptr<TriangleSet> groups[MaxGroups];
    VertexSet usedVertices;
    TriangleSet tempGroup;
};
