// The plain form of Finalize, step by step, with no index, cache or shortcut:
// the used vertices come from one search per vertex, the visibility of each
// triangle from one ray tested against every triangle, and the spread to
// neighbours from searches around the corners, recursing into each triangle
// it decides.

#include "LiteralFinalize.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "LiteralRayCast.h"

namespace {

// The points the mesh is looked at from, in the order they are tried.
const Vec3d kLookouts[] = {
    {200.0, 0.0, 0.0}, {-200.0, 0.0, 0.0}, {0.0, 200.0, 0.0},
    {0.0, -200.0, 0.0}, {0.0, 0.0, 200.0}, {0.0, 0.0, -200.0},
};

// The default texture: three coordinates (u, v) and the one texture triangle
// that every triangle then wears.
const float kDefaultTexCoords[3][2] = {{0.0f, 0.0f}, {0.0f, 10.0f}, {5.0f, 5.0f}};
const int kDefaultTexTriangle[4] = {3, 0, 1, 2};

bool SomeUndecided(const TriangleSet& undecided, int triangleCount)
{
    for (int t = 0; t < triangleCount; ++t) {
        if (undecided.Test(t))
            return true;
    }
    return false;
}

// One pass of the sweep from `lookout`: each undecided triangle whose ray
// from the lookout to its centroid meets it first is seen; it is turned to
// face the lookout when it faces away, and is decided either way. A triangle
// naming a missing vertex has no plane record, so no ray sees it. Answers
// whether the pass flipped a triangle.
bool SweepOnce(ModelMesh& mesh, const TrianglePlane* planes, const TriangleSet& usable, TriangleSet& undecided,
               const Vec3d& lookout)
{
    const int triangleCount = mesh.SafeTriangleCount();
    bool flipped = false;
    for (int i = 0; i < triangleCount; ++i) {
        if (!undecided.Test(i) || !usable.Test(i))
            continue;
        const Vec3d centroid(planes[i].centroid);
        const Vec3d towardCentroid = Normalize(centroid - lookout);
        if (LiteralNearestHit(planes, usable, triangleCount, lookout, towardCentroid, i) != i)
            continue;
        const bool facesAway = Dot(Vec3d(planes[i].normal), lookout - centroid) < 0.0;
        if (facesAway) {
            mesh.FlipTriangle(i);
            flipped = true;
        }
        undecided.ClearRange(i, 1);
    }
    return flipped;
}

// The stored corners of triangle t (t is a triangle of the mesh).
void CornersOf(const ModelMesh& mesh, int t, int (&corners)[3])
{
    corners[0] = corners[1] = corners[2] = -1;
    mesh.GetTriangle(t, corners[0], corners[1], corners[2]);
}

// Whether v is a corner of triangle u. A corner naming no vertex of the mesh
// is shared with nothing.
bool HasCorner(const ModelMesh& mesh, int u, int v)
{
    int corners[3];
    CornersOf(mesh, u, corners);
    return mesh.IsVertex(v) && std::find(std::begin(corners), std::end(corners), v) != std::end(corners);
}

// Whether some directed edge of u is also a directed edge of t: u then runs
// along the edge they share in the same direction as t. GetEdge answers no
// for an edge with an end that names no vertex, so such edges match nothing.
bool RunsLikeT(const ModelMesh& mesh, int t, int u)
{
    for (int i = 0; i < 3; ++i) {
        int p = 0, q = 0;
        if (!mesh.GetEdge(3 * t + i, p, q))
            continue;
        for (int k = 0; k < 3; ++k) {
            int r = 0, s = 0;
            if (mesh.GetEdge(3 * u + k, r, s) && r == p && s == q)
                return true;
        }
    }
    return false;
}

bool SpreadFrom(ModelMesh& mesh, int t, TriangleSet& undecided);

// The search around one corner of decided triangle t: every undecided
// triangle u using `pivot` together with `partner` or `otherPartner`, in
// triangle order, takes t's direction along the shared edge, is decided, and
// spreads further before the search goes on past it. Answers whether it
// decided anything.
bool SpreadAround(ModelMesh& mesh, int t, int pivot, int partner, int otherPartner, TriangleSet& undecided)
{
    bool decided = false;
    int u = -1;
    while (mesh.FindTriangleWithVertex(u, pivot)) {
        if (!undecided.Test(u))
            continue;
        if (!HasCorner(mesh, u, partner) && !HasCorner(mesh, u, otherPartner))
            continue;
        if (RunsLikeT(mesh, t, u))
            mesh.FlipTriangle(u);
        undecided.ClearRange(u, 1);
        decided = true;
        SpreadFrom(mesh, u, undecided);
    }
    return decided;
}

// Propagation from decided triangle t with corners (a, b, c): first the
// triangles using a and also b or c, then those using b and also c.
bool SpreadFrom(ModelMesh& mesh, int t, TriangleSet& undecided)
{
    int corners[3];
    CornersOf(mesh, t, corners);
    const bool aroundA = SpreadAround(mesh, t, corners[0], corners[1], corners[2], undecided);
    const bool aroundB = SpreadAround(mesh, t, corners[1], corners[2], corners[2], undecided);
    return aroundA || aroundB;
}

}  // namespace

void LiteralOrientFromOutside(ModelMesh& mesh, const TrianglePlane* planes, const TriangleSet& usable,
                              TriangleSet& undecided)
{
    for (const Vec3d& lookout : kLookouts) {
        // The sweep is repeated while its last pass flipped something.
        bool flipped = false;
        do {
            flipped = SweepOnce(mesh, planes, usable, undecided, lookout);
        } while (flipped);
        if (!SomeUndecided(undecided, mesh.SafeTriangleCount()))
            return;
    }
}

void LiteralOrientByNeighbours(ModelMesh& mesh, TriangleSet& undecided)
{
    const int triangleCount = mesh.SafeTriangleCount();
    if (!SomeUndecided(undecided, triangleCount))
        return;
    bool passChanged = true;
    while (passChanged) {
        passChanged = false;
        for (int t = 0; t < triangleCount; ++t) {
            if (undecided.Test(t))
                continue;
            if (SpreadFrom(mesh, t, undecided))
                passChanged = true;
        }
    }
}

void LiteralFinalize(ModelMesh& mesh)
{
    const int triangleCount = mesh.SafeTriangleCount();

    // Used vertices: those some triangle uses. The set keeps what it held.
    for (int v = 0; v < mesh.SafeVertexCount(); ++v) {
        int cursor = -1;
        if (mesh.FindTriangleWithVertex(cursor, v))
            mesh.usedVertices.SetRange(v, 1);
    }

    // Default texture coordinates, only for a mesh without any.
    if (mesh.texCoordCount == 0) {
        for (int k = 0; k < 3; ++k) {
            mesh.texCoords[k].u = kDefaultTexCoords[k][0];
            mesh.texCoords[k].v = kDefaultTexCoords[k][1];
        }
        mesh.texCoordCount = 3;
        for (int t = 0; t < triangleCount; ++t)
            std::copy(std::begin(kDefaultTexTriangle), std::end(kDefaultTexTriangle), mesh.texFaces + 4 * t);
        mesh.texFaces[4 * triangleCount] = 0;
    }

    // One plane record per triangle, from the winding as it stands before
    // the sweeps.
    std::vector<TrianglePlane> planes;
    TriangleSet usable;
    LiteralPlaneRecords(mesh, planes, usable);

    TriangleSet undecided;
    undecided.SetRange(0, triangleCount);
    LiteralOrientFromOutside(mesh, planes.data(), usable, undecided);
    LiteralOrientByNeighbours(mesh, undecided);
}
