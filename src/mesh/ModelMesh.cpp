/*
 * Keeps a triangle mesh in fixed-size arrays, answers questions about its corners and edges,
 * manages named triangle groups, and completes a freshly read mesh. Triangle t takes slots 4t to
 * 4t + 3 of `faces` and `texFaces`: the corner count 3, then three indices; a 0 after the last
 * triangle ends the list. A reader calls Reset, fills the arrays, sets the counts and adds groups,
 * then calls Finalize, which marks used vertices, supplies default texture coordinates and turns
 * the triangles consistently. Loops over triangles use clamped counts, so a wrong count cannot
 * lead them past the arrays.
 */
#include "mesh/ModelMesh.h"

#include <algorithm>
#include <new>
#include <utility>

#include "mesh/MeshOrientation.h"

ModelMesh::ModelMesh() = default;

ModelMesh::ModelMesh(const ModelMesh& other)
{
    Assign(other);
}

ModelMesh& ModelMesh::operator=(const ModelMesh& other)
{
    Assign(other);
    return *this;
}

// The vertex, coordinate and face arrays are not wiped; with the counts at zero their old contents
// no longer belong to the mesh.
void ModelMesh::Reset()
{
    for (int g = 0; g < MaxGroups; ++g) {
        groups[g].reset();
        groupNames[g].clear();
    }
    usedVertices.Clear();
    tempGroup.Clear();
    vertexCount = 0;
    triangleCount = 0;
    texCoordCount = 0;
    groupCount = 0;
    // Keep both lists ended right after the (now zero) triangles.
    faces[0] = 0;
    texFaces[0] = 0;
}

// Copies the arrays whole, whatever the counts say, and gives this mesh its own copy of each
// group's set, so later changes to one mesh do not show in the other.
void ModelMesh::Assign(const ModelMesh& other)
{
    if (this == &other)
        return;
    vertexCount = other.vertexCount;
    triangleCount = other.triangleCount;
    texCoordCount = other.texCoordCount;
    std::copy(std::begin(other.vertices), std::end(other.vertices), vertices);
    std::copy(std::begin(other.texCoords), std::end(other.texCoords), texCoords);
    std::copy(std::begin(other.faces), std::end(other.faces), faces);
    std::copy(std::begin(other.texFaces), std::end(other.texFaces), texFaces);
    groupCount = other.groupCount;
    for (int g = 0; g < MaxGroups; ++g) {
        groupNames[g] = other.groupNames[g];
        if (other.groups[g])
            groups[g].reset(new (std::nothrow) TriangleSet(*other.groups[g]));
        else
            groups[g].reset();
    }
    usedVertices = other.usedVertices;
    tempGroup = other.tempGroup;
}

int ModelMesh::SafeTriangleCount() const
{
    return std::clamp(triangleCount, 0, MaxMeshTriangles);
}

int ModelMesh::SafeVertexCount() const
{
    return std::clamp(vertexCount, 0, MaxMeshVertices);
}

// For a triangle number out of range the outputs stay untouched; for a triangle that names a
// non-existent vertex they are filled in, but the answer is still false.
bool ModelMesh::GetTriangle(int t, int& a, int& b, int& c) const
{
    if (t < 0 || t >= SafeTriangleCount())
        return false;
    a = faces[4 * t + 1];
    b = faces[4 * t + 2];
    c = faces[4 * t + 3];
    return IsVertex(a) && IsVertex(b) && IsVertex(c);
}

// Searches strictly after `cursor`, so start with -1 and pass the same variable again for the next
// match. When nothing is left it returns to -1, and another call would start over.
bool ModelMesh::FindTriangleWithVertex(int& cursor, int v) const
{
    if (IsVertex(v)) {
        const int count = SafeTriangleCount();
        for (int t = std::max(cursor + 1, 0); t < count; ++t) {
            const std::int32_t* f = faces + 4 * t;
            if (f[1] == v || f[2] == v || f[3] == v) {
                cursor = t;
                return true;
            }
        }
    }
    cursor = -1;
    return false;
}

int ModelMesh::EdgeCount() const
{
    return 3 * SafeTriangleCount();
}

bool ModelMesh::GetEdge(int e, int& p, int& q) const
{
    if (e < 0 || e >= EdgeCount())
        return false;
    // Edges are numbered three per triangle, each from a corner to the next: edge 7 is triangle 2,
    // corner 1 to 2, and edge 8 wraps round from corner 2 to 0.
    const std::int32_t* f = faces + 4 * (e / 3);
    int k = e % 3;
    p = f[1 + k];
    q = f[1 + (k + 1) % 3];
    return IsVertex(p) && IsVertex(q);
}

bool ModelMesh::FindEdge(int& cursor, int p, int q) const
{
    if (IsVertex(p) && IsVertex(q)) {
        const int count = EdgeCount();
        for (int e = std::max(cursor + 1, 0); e < count; ++e) {
            const std::int32_t* f = faces + 4 * (e / 3);
            int k = e % 3;
            int from = f[1 + k];
            int to = f[1 + (k + 1) % 3];
            // Either direction counts, so an edge shared by two triangles is found once for each
            // of them.
            if ((from == p && to == q) || (from == q && to == p)) {
                cursor = e;
                return true;
            }
        }
    }
    cursor = -1;
    return false;
}

bool ModelMesh::GetVertex(int v, Vector3& position) const
{
    if (!IsVertex(v))
        return false;
    position = vertices[v];
    return true;
}

bool ModelMesh::AddGroup(const std::string& name, const TriangleSet* source)
{
    if (groupCount < 0 || groupCount >= MaxGroups)
        return false;
    // The set is allocated before anything is changed, so a failure leaves the groups as they
    // were. A null source gives a default-constructed set.
    std::unique_ptr<TriangleSet> set(source != nullptr ? new (std::nothrow) TriangleSet(*source)
                                                       : new (std::nothrow) TriangleSet());
    if (!set)
        return false;
    groupNames[groupCount] = name;
    groups[groupCount] = std::move(set);
    ++groupCount;
    return true;
}

void ModelMesh::DeleteGroup(int g)
{
    if (g < 0 || g >= groupCount || groupCount > MaxGroups)
        return;
    // Later groups move down to close the gap, so their indices drop by one: deleting group 1 of 4
    // moves 2 and 3 to 1 and 2, and slot 3 is emptied.
    for (int i = g; i + 1 < groupCount; ++i) {
        groupNames[i] = std::move(groupNames[i + 1]);
        groups[i] = std::move(groups[i + 1]);
    }
    groupNames[groupCount - 1].clear();
    groups[groupCount - 1].reset();
    --groupCount;
}

int ModelMesh::FindGroup(const std::string& name) const
{
    const int count = std::clamp(groupCount, 0, MaxGroups);
    for (int g = 0; g < count; ++g) {
        if (groupNames[g] == name)
            return g;
    }
    return -1;
}

void ModelMesh::FlipTriangle(int t)
{
    if (t < 0 || t >= SafeTriangleCount())
        return;
    // Swapping the first and third corners reverses the winding, (a, b, c) becoming (c, b, a). The
    // texture indices must be swapped along with them, or corners would trade their image
    // positions.
    std::swap(faces[4 * t + 1], faces[4 * t + 3]);
    std::swap(texFaces[4 * t + 1], texFaces[4 * t + 3]);
}

TrianglePlane ModelMesh::BuildTrianglePlane(const Vector3& a, const Vector3& b, const Vector3& c)
{
    const Vec3d pa(a), pb(b), pc(c);
    const Vec3d normal = Normalize(Cross(pb - pa, pc - pa));
    TrianglePlane plane;
    plane.centroid = ((pa + pb + pc) * (1.0 / 3.0)).ToFloat();
    plane.normal = normal.ToFloat();
    // Each edge normal lies in the triangle's plane at right angles to its edge; with the edge's
    // distance it forms a plane that IntersectRay uses as a border.
    plane.edgeNormals[0] = Normalize(Cross(normal, pb - pa)).ToFloat();
    plane.edgeNormals[1] = Normalize(Cross(normal, pc - pb)).ToFloat();
    plane.edgeNormals[2] = Normalize(Cross(normal, pa - pc)).ToFloat();
    // The distances use the stored vectors, so that IntersectRay, which only
    // sees the stored vectors, finds a point on an edge exactly on its plane.
    plane.planeDistance = Dot(Vec3d(plane.normal), Vec3d(plane.centroid));
    plane.edgeDistances[0] = Dot(Vec3d(plane.edgeNormals[0]), pa);
    plane.edgeDistances[1] = Dot(Vec3d(plane.edgeNormals[1]), pb);
    plane.edgeDistances[2] = Dot(Vec3d(plane.edgeNormals[2]), pc);
    return plane;
}

bool ModelMesh::IntersectRay(const TrianglePlane& plane, const Vec3d& origin, const Vec3d& direction, Vec3d& hit)
{
    const Vec3d normal(plane.normal);
    const double along = Dot(normal, direction);
    if (along == 0.0)
        return false;
    // `direction` need not have unit length, as `along` scales with it. From (1, 1, 5) along (0,
    // 0, -1) to the plane z = 0, s = (0 - 5) / -1 = 5 and the hit is (1, 1, 0).
    const double s = (plane.planeDistance - Dot(normal, origin)) / along;
    hit = origin + direction * s;
    // Rejects planes behind the origin. `hit` has been written by now, so callers may use it only
    // after a true answer.
    if (Dot(direction, hit - origin) < 0.0)
        return false;
    const Vec3d centroid(plane.centroid);
    for (int i = 0; i < 3; ++i) {
        const Vec3d edgeNormal(plane.edgeNormals[i]);
        const double c = Dot(edgeNormal, centroid);
        const double h = Dot(edgeNormal, hit);
        const double d = plane.edgeDistances[i];
        // The hit must not lie across an edge from the centroid. For (0,0,0), (3,0,0), (0,3,0) the
        // first edge has normal (0,1,0) and d = 0; the centroid gives c = 1, so a hit at y = -1 is
        // outside. A hit exactly on an edge counts as inside.
        if ((c > d && h < d) || (c < d && h > d))
            return false;
    }
    return true;
}

void ModelMesh::Finalize()
{
    const int count = SafeTriangleCount();

    // Used vertices; the set keeps what it already held.
    for (int t = 0; t < count; ++t) {
        for (int k = 1; k <= 3; ++k) {
            int v = faces[4 * t + k];
            if (IsVertex(v))
                usedVertices.SetRange(v, 1);
        }
    }

    // Default texture coordinates: one texture triangle shared by all.
    if (texCoordCount == 0) {
        texCoords[0].u = 0.0f;
        texCoords[0].v = 0.0f;
        texCoords[1].u = 0.0f;
        texCoords[1].v = 10.0f;
        texCoords[2].u = 5.0f;
        texCoords[2].v = 5.0f;
        texCoordCount = 3;
        // Any texture indices read earlier are overwritten, since without coordinates they refer
        // to nothing.
        for (int t = 0; t < count; ++t) {
            texFaces[4 * t] = 3;
            texFaces[4 * t + 1] = 0;
            texFaces[4 * t + 2] = 1;
            texFaces[4 * t + 3] = 2;
        }
        texFaces[4 * count] = 0;
    }

    if (count == 0)
        return;

    // Plane records from the winding as read; a triangle naming a
    // non-existent vertex gets none and takes no part in the ray tests.
    std::unique_ptr<TrianglePlane[]> planes(new (std::nothrow) TrianglePlane[count]);
    // Without memory for the planes the triangles simply keep the winding they were read with;
    // used vertices and texture coordinates are already done.
    if (!planes)
        return;
    TriangleSet usable;
    for (int t = 0; t < count; ++t) {
        int a, b, c;
        if (GetTriangle(t, a, b, c)) {
            planes[t] = BuildTrianglePlane(vertices[a], vertices[b], vertices[c]);
            usable.SetRange(t, 1);
        }
    }

    TriangleSet undecided;
    // Triangles outside `usable` start undecided too; the rays cannot settle them, but a neighbour
    // sharing an edge still can.
    undecided.SetRange(0, count);
    // The rays must come first: they settle the triangles visible from outside, and the neighbour
    // step can spread only from triangles already decided.
    OrientFromOutside(*this, planes.get(), usable, undecided);
    OrientByNeighbours(*this, undecided);
}
