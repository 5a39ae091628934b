#include "mesh/MeshOrientation.h"

#include <memory>
#include <new>
#include <vector>

#include "mesh/TriangleRayCaster.h"
#include "mesh/VertexTriangleIndex.h"
#include "platform/ParallelFor.h"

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
// corner a together with b or c, then those using b together with c. Each
// phase walks the corner's triangle list from its start, in ascending order;
// the lists do not change during the search, so the walk meets the same
// triangles as repeated searches for "the next triangle after this one".
struct SearchFrame {
    int corners[3];
    int phase;       // 0: around a, 1: around b
    const int* at;   // next triangle of the phase's list to look at
    const int* end;
};

// The triangles around v, empty when v is not a vertex of the mesh.
void StartPhase(const VertexTriangleIndex& index, SearchFrame& frame, int v)
{
    if (index.IsVertex(v)) {
        frame.at = index.Begin(v);
        frame.end = index.End(v);
    } else {
        frame.at = frame.end = nullptr;
    }
}

void PushFrame(const ModelMesh& mesh, const VertexTriangleIndex& index, SearchFrame* stack, int& depth, int t)
{
    SearchFrame& frame = stack[depth++];
    for (int k = 0; k < 3; ++k)
        frame.corners[k] = mesh.faces[4 * t + 1 + k];
    frame.phase = 0;
    StartPhase(index, frame, frame.corners[0]);
}

// Depth-first spread from decided triangle t, in the order a recursive search
// would take: a newly decided triangle is searched around completely before
// the search around its finder resumes after it. Answers whether anything
// was decided.
bool Propagate(ModelMesh& mesh, const VertexTriangleIndex& index, int t, TriangleSet& undecided, SearchFrame* stack)
{
    bool decided = false;
    int depth = 0;
    PushFrame(mesh, index, stack, depth, t);
    while (depth > 0) {
        SearchFrame& frame = stack[depth - 1];
        if (frame.at == frame.end) {
            if (frame.phase == 0) {
                frame.phase = 1;
                StartPhase(index, frame, frame.corners[1]);
            } else {
                --depth;
            }
            continue;
        }
        const int candidate = *frame.at++;
        if (!undecided.Test(candidate))
            continue;
        const bool shares = frame.phase == 0
                                ? Uses(mesh, candidate, frame.corners[1]) || Uses(mesh, candidate, frame.corners[2])
                                : Uses(mesh, candidate, frame.corners[2]);
        if (!shares)
            continue;
        if (RunsAlongSameDirection(mesh, frame.corners, candidate))
            mesh.FlipTriangle(candidate);
        undecided.ClearRange(candidate, 1);
        decided = true;
        PushFrame(mesh, index, stack, depth, candidate);
    }
    return decided;
}

}  // namespace

void OrientFromOutside(ModelMesh& mesh, const TrianglePlane* planes, const TriangleSet& usable,
                       TriangleSet& undecided)
{
    const int triangleCount = mesh.SafeTriangleCount();
    const TriangleRayCaster caster(mesh, planes, usable);
    std::vector<int> candidates;
    std::vector<char> visible;
    for (const Vec3d& viewpoint : kViewpoints) {
        candidates.clear();
        for (int i = undecided.FindSetRun(0, 1); i >= 0 && i < triangleCount; i = undecided.FindSetRun(i + 1, 1))
            if (usable.Test(i))
                candidates.push_back(i);
        // Which triangle a ray hits depends neither on the windings nor on
        // the undecided set, so the rays of a sweep are independent of each
        // other and of its flips: they are cast together, and a repeated
        // sweep after flips could not find a triangle visible that this one
        // did not.
        visible.assign(candidates.size(), 0);
        ParallelFor(static_cast<int>(candidates.size()), [&](int k) {
            int i = candidates[k];
            Vec3d direction = Normalize(Vec3d(planes[i].centroid) - viewpoint);
            visible[k] = caster.Nearest(viewpoint, direction, i, kFarDistance) == i;
        });
        for (std::size_t k = 0; k < candidates.size(); ++k) {
            if (!visible[k])
                continue;
            int i = candidates[k];
            const TrianglePlane& plane = planes[i];
            if (Dot(Vec3d(plane.normal), viewpoint - Vec3d(plane.centroid)) < 0.0)
                mesh.FlipTriangle(i);
            undecided.ClearRange(i, 1);
        }
        if (!AnyUndecided(undecided, triangleCount))
            break;
    }
}

void OrientByNeighbours(ModelMesh& mesh, TriangleSet& undecided)
{
    const int triangleCount = mesh.SafeTriangleCount();
    if (!AnyUndecided(undecided, triangleCount))
        return;
    // Every frame above the first decides a new triangle, so the stack never
    // holds more than triangleCount + 1 frames.
    std::unique_ptr<SearchFrame[]> stack(new (std::nothrow) SearchFrame[triangleCount + 1]);
    if (!stack)
        return;
    const VertexTriangleIndex index(mesh);
    bool changed = true;
    while (changed && AnyUndecided(undecided, triangleCount)) {
        changed = false;
        for (int t = 0; t < triangleCount; ++t) {
            if (!undecided.Test(t) && Propagate(mesh, index, t, undecided, stack.get()))
                changed = true;
        }
    }
}
