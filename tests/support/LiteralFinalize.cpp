#include "LiteralFinalize.h"

#include <memory>
#include <new>
#include <vector>

namespace {

// Where the search for the nearest hit starts.
constexpr double kFarDistance = 100000.0;

const Vec3d kViewpoints[6] = {
    {200.0, 0.0, 0.0}, {-200.0, 0.0, 0.0}, {0.0, 200.0, 0.0},
    {0.0, -200.0, 0.0}, {0.0, 0.0, 200.0}, {0.0, 0.0, -200.0},
};

bool AnyUndecided(const TriangleSet& undecided, int triangleCount)
{
    int first = undecided.FindSetRun(0, 1);
    return first >= 0 && first < triangleCount;
}

// Nearest triangle hit by the ray from `origin` along `direction`; on equal
// distances a later triangle wins unless the nearest so far is `preferred`.
int NearestHit(const TrianglePlane* planes, const TriangleSet& usable, int triangleCount, const Vec3d& origin,
               const Vec3d& direction, int preferred)
{
    int nearest = -1;
    double nearestDistance = kFarDistance;
    for (int j = 0; j < triangleCount; ++j) {
        if (!usable.Test(j))
            continue;
        Vec3d hit;
        if (!ModelMesh::IntersectRay(planes[j], origin, direction, hit))
            continue;
        double distance = Length(hit - origin);
        if (distance < nearestDistance || (distance == nearestDistance && nearest != preferred)) {
            nearest = j;
            nearestDistance = distance;
        }
    }
    return nearest;
}

bool Uses(const ModelMesh& mesh, int t, int v)
{
    if (!mesh.IsVertex(v))
        return false;
    const std::int32_t* f = mesh.faces + 4 * t;
    return f[1] == v || f[2] == v || f[3] == v;
}

// True when some directed edge of triangle u equals a directed edge (a, b),
// (b, c) or (c, a); edges with an end that is not a vertex never match.
bool RunsAlongSameDirection(const ModelMesh& mesh, const int (&corners)[3], int u)
{
    const std::int32_t* f = mesh.faces + 4 * u;
    for (int k = 0; k < 3; ++k) {
        int p = f[1 + k];
        int q = f[1 + (k + 1) % 3];
        if (!mesh.IsVertex(p) || !mesh.IsVertex(q))
            continue;
        for (int m = 0; m < 3; ++m) {
            if (corners[m] == p && corners[(m + 1) % 3] == q)
                return true;
        }
    }
    return false;
}

// One pending search around a decided triangle: first the triangles using
// corner a together with b or c, then those using b together with c.
struct SearchFrame {
    int corners[3];
    int phase;   // 0: around a, 1: around b
    int cursor;  // last triangle looked at, -1 before the first
};

void PushFrame(const ModelMesh& mesh, SearchFrame* stack, int& depth, int t)
{
    SearchFrame& frame = stack[depth++];
    for (int k = 0; k < 3; ++k)
        frame.corners[k] = mesh.faces[4 * t + 1 + k];
    frame.phase = 0;
    frame.cursor = -1;
}

// Depth-first spread from decided triangle t, in the order a recursive search
// would take: a newly decided triangle is searched around completely before
// the search around its finder resumes after it. Answers whether anything
// was decided.
bool Propagate(ModelMesh& mesh, int t, TriangleSet& undecided, SearchFrame* stack)
{
    bool decided = false;
    int depth = 0;
    PushFrame(mesh, stack, depth, t);
    while (depth > 0) {
        SearchFrame& frame = stack[depth - 1];
        int u = -1;
        if (frame.phase == 0) {
            if (mesh.FindTriangleWithVertex(frame.cursor, frame.corners[0])) {
                int candidate = frame.cursor;
                if (undecided.Test(candidate) &&
                    (Uses(mesh, candidate, frame.corners[1]) || Uses(mesh, candidate, frame.corners[2])))
                    u = candidate;
            } else {
                frame.phase = 1;
            }
        } else {
            if (mesh.FindTriangleWithVertex(frame.cursor, frame.corners[1])) {
                int candidate = frame.cursor;
                if (undecided.Test(candidate) && Uses(mesh, candidate, frame.corners[2]))
                    u = candidate;
            } else {
                --depth;
            }
        }
        if (u < 0)
            continue;
        if (RunsAlongSameDirection(mesh, frame.corners, u))
            mesh.FlipTriangle(u);
        undecided.ClearRange(u, 1);
        decided = true;
        PushFrame(mesh, stack, depth, u);
    }
    return decided;
}

}  // namespace

void LiteralOrientFromOutside(ModelMesh& mesh, const TrianglePlane* planes, const TriangleSet& usable,
                              TriangleSet& undecided)
{
    const int triangleCount = mesh.SafeTriangleCount();
    for (const Vec3d& viewpoint : kViewpoints) {
        bool flipped = false;
        do {
            flipped = false;
            for (int i = undecided.FindSetRun(0, 1); i >= 0 && i < triangleCount;
                 i = undecided.FindSetRun(i + 1, 1)) {
                if (!usable.Test(i))
                    continue;
                const TrianglePlane& plane = planes[i];
                Vec3d centroid(plane.centroid);
                Vec3d direction = Normalize(centroid - viewpoint);
                if (NearestHit(planes, usable, triangleCount, viewpoint, direction, i) != i)
                    continue;
                if (Dot(Vec3d(plane.normal), viewpoint - centroid) < 0.0) {
                    mesh.FlipTriangle(i);
                    flipped = true;
                }
                undecided.ClearRange(i, 1);
            }
        } while (flipped);
        if (!AnyUndecided(undecided, triangleCount))
            break;
    }
}

void LiteralOrientByNeighbours(ModelMesh& mesh, TriangleSet& undecided)
{
    const int triangleCount = mesh.SafeTriangleCount();
    if (!AnyUndecided(undecided, triangleCount))
        return;
    // Every frame above the first decides a new triangle, so the stack never
    // holds more than triangleCount + 1 frames.
    std::unique_ptr<SearchFrame[]> stack(new (std::nothrow) SearchFrame[triangleCount + 1]);
    if (!stack)
        return;
    bool changed = true;
    while (changed && AnyUndecided(undecided, triangleCount)) {
        changed = false;
        for (int t = 0; t < triangleCount; ++t) {
            if (!undecided.Test(t) && Propagate(mesh, t, undecided, stack.get()))
                changed = true;
        }
    }
}

void LiteralFinalize(ModelMesh& mesh)
{
    const int count = mesh.SafeTriangleCount();
    // Used vertices: a search for a triangle per vertex.
    for (int v = 0; v < mesh.SafeVertexCount(); ++v) {
        int cursor = -1;
        if (mesh.FindTriangleWithVertex(cursor, v))
            mesh.usedVertices.SetRange(v, 1);
    }
    if (mesh.texCoordCount == 0) {
        mesh.texCoords[0] = {0.0f, 0.0f, mesh.texCoords[0].w};
        mesh.texCoords[1] = {0.0f, 10.0f, mesh.texCoords[1].w};
        mesh.texCoords[2] = {5.0f, 5.0f, mesh.texCoords[2].w};
        mesh.texCoordCount = 3;
        for (int t = 0; t < count; ++t) {
            mesh.texFaces[4 * t] = 3;
            mesh.texFaces[4 * t + 1] = 0;
            mesh.texFaces[4 * t + 2] = 1;
            mesh.texFaces[4 * t + 3] = 2;
        }
        mesh.texFaces[4 * count] = 0;
    }
    if (count == 0)
        return;
    std::vector<TrianglePlane> planes(count);
    TriangleSet usable;
    for (int t = 0; t < count; ++t) {
        int a, b, c;
        if (mesh.GetTriangle(t, a, b, c)) {
            planes[t] = ModelMesh::BuildTrianglePlane(mesh.vertices[a], mesh.vertices[b], mesh.vertices[c]);
            usable.SetRange(t, 1);
        }
    }
    TriangleSet undecided;
    undecided.SetRange(0, count);
    LiteralOrientFromOutside(mesh, planes.data(), usable, undecided);
    LiteralOrientByNeighbours(mesh, undecided);
}
