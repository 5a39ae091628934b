/*
 * Answers questions about how a mesh's triangles touch each other and where they lie relative to a
 * plane. Flood filling walks from vertex to triangles to their corners, while the neighbour
 * searches match edges by their two end vertices. The neighbour table does the edge matching once
 * for the whole mesh through a sorted list, and the single-triangle search asks the mesh directly.
 * Edges are numbered three per triangle, so edge e belongs to triangle e / 3.
 */
#include "groups/MeshAdjacency.h"

#include <algorithm>
#include <cstdint>

namespace {

// Distance below which a corner counts as lying on the plane.
constexpr double kOnPlaneTolerance = 0.000001;

// -1 behind the plane, 0 on it, +1 in front.
int SideOf(const Vec3d& normal, const Vec3d& point, const Vector3& corner)
{
    // This is the distance multiplied by the length of the normal, so the tolerance is a true
    // distance only for a unit normal.
    double d = Dot(normal, Vec3d(corner) - point);
    if (d > -kOnPlaneTolerance && d < kOnPlaneTolerance)
        return 0;
    return d < 0.0 ? -1 : 1;
}

}  // namespace

int FloodFill(const ModelMesh& mesh, TriangleSet& result, const TriangleSet& allowed, int seedVertex)
{
    return FloodFill(VertexTriangleIndex(mesh), mesh, result, allowed, seedVertex);
}

// The index must have been built from this mesh. The result is cleared before allowed is read, so
// the two must be different sets.
int FloodFill(const VertexTriangleIndex& index, const ModelMesh& mesh, TriangleSet& result,
              const TriangleSet& allowed, int seedVertex)
{
    // The result is the set of allowed triangles connected to the seed through
    // shared vertices, whatever the order they are found in: a stack of
    // vertices to search, each searched once.
    result.Clear();
    VertexSet queued;
    // A vertex is marked in queued when pushed and is never pushed again, so one slot per possible
    // vertex is enough.
    int pending[MaxMeshVertices];
    int depth = 0;
    if (seedVertex >= 0 && seedVertex < MaxMeshVertices) {
        queued.SetRange(seedVertex, 1);
        pending[depth++] = seedVertex;
    }
    int added = 0;
    while (depth > 0) {
        int v = pending[--depth];
        // The range checks before a push only protect the arrays; a number within range may still
        // not be a vertex of this mesh.
        if (!index.IsVertex(v))
            continue;
        for (const int* u = index.Begin(v); u != index.End(v); ++u) {
            // The result doubles as the record of visited triangles, so one reached through
            // several corners is counted once.
            if (!allowed.Test(*u) || result.Test(*u))
                continue;
            result.SetRange(*u, 1);
            ++added;
            for (int k = 1; k <= 3; ++k) {
                // Each triangle takes four ints in faces, with its corners at positions 1 to 3.
                // Triangle 2 has them at 9, 10 and 11.
                int corner = mesh.faces[4 * *u + k];
                if (corner >= 0 && corner < MaxMeshVertices && !queued.Test(corner)) {
                    queued.SetRange(corner, 1);
                    pending[depth++] = corner;
                }
            }
        }
    }
    return added;
}

NeighbourTable::NeighbourTable(const ModelMesh& mesh, int limit)
{
    const int count = mesh.SafeTriangleCount();
    // Every edge whose ends are vertices, keyed by its two ends in either
    // order, in edge order within a key.
    struct Keyed {
        std::uint64_t key;
        int edge;
    };
    auto keyOf = [](int p, int q) {
        // The smaller end fills the high half, so edges 5-2 and 2-5 both give (2 << 32) | 5 and
        // match whichever way each triangle runs.
        return (std::uint64_t(std::min(p, q)) << 32) | std::uint32_t(std::max(p, q));
    };
    std::vector<Keyed> edges;
    edges.reserve(3 * count);
    for (int e = 0; e < 3 * count; ++e) {
        int p = 0, q = 0;
        if (mesh.GetEdge(e, p, q))
            edges.push_back({keyOf(p, q), e});
    }
    // Breaking ties by edge number makes the order of neighbours definite, which matters because
    // limit may cut the list short.
    std::sort(edges.begin(), edges.end(),
              [](const Keyed& x, const Keyed& y) { return x.key < y.key || (x.key == y.key && x.edge < y.edge); });

    // The extra entry marks the end of the last list, so Of can subtract adjacent starts. With
    // starts 0, 2, 3, triangle 0 owns items 0 and 1, and triangle 1 owns item 2.
    starts_.assign(count + 1, 0);
    for (int t = 0; t < count; ++t) {
        starts_[t] = static_cast<int>(list_.size());
        const std::int32_t* f = mesh.faces + 4 * t;
        int stored = 0;
        for (int k = 0; k < 3 && stored < limit; ++k) {
            int p = f[1 + k], q = f[1 + (k + 1) % 3];
            if (!mesh.IsVertex(p) || !mesh.IsVertex(q))
                continue;
            std::uint64_t key = keyOf(p, q);
            // Finds the first edge with this key; all others with the same ends follow it
            // directly.
            auto at = std::lower_bound(edges.begin(), edges.end(), key,
                                       [](const Keyed& x, std::uint64_t k) { return x.key < k; });
            for (; at != edges.end() && at->key == key && stored < limit; ++at) {
                int u = at->edge / 3;
                // The triangle's own edge is in the list too and must not count as a neighbour or
                // use up the limit.
                if (u == t)
                    continue;
                list_.push_back(u);
                ++stored;
            }
        }
    }
    starts_[count] = static_cast<int>(list_.size());
}

int Neighbours(const ModelMesh& mesh, int t, int* out, int capacity)
{
    if (t < 0 || t >= mesh.SafeTriangleCount())
        return 0;
    const std::int32_t* f = mesh.faces + 4 * t;
    const int corners[3] = {f[1], f[2], f[3]};
    int count = 0;
    for (int k = 0; k < 3; ++k) {
        // The search resumes from the cursor, so it must start afresh at -1 for each of the three
        // edges.
        int cursor = -1;
        while (mesh.FindEdge(cursor, corners[k], corners[(k + 1) % 3])) {
            int u = cursor / 3;
            if (u == t)
                continue;
            if (out == nullptr) {
                ++count;
                continue;
            }
            // Tested before storing, so a capacity of 0 writes nothing.
            if (count >= capacity)
                return count;
            out[count++] = u;
        }
    }
    return count;
}

void SplitByPlane(const ModelMesh& mesh, const TriangleSet& source, const Vector3& normal, const Vector3& point,
                  TriangleSet& positive, TriangleSet& negative, TriangleSet& onPlane)
{
    const Vec3d n(normal);
    const Vec3d p(point);
    for (int t = source.FindSetRun(0, 1); t >= 0; t = source.FindSetRun(t + 1, 1)) {
        int corners[3];
        if (!mesh.GetTriangle(t, corners[0], corners[1], corners[2]))
            continue;
        bool front = false;
        bool behind = false;
        for (int corner : corners) {
            int side = SideOf(n, p, mesh.vertices[corner]);
            front = front || side > 0;
            behind = behind || side < 0;
        }
        // Corner sides +1, 0, +1 give positive, while +1, 0, -1 and 0, 0, 0 both end in onPlane.
        if (front && !behind)
            positive.SetRange(t, 1);
        else if (behind && !front)
            negative.SetRange(t, 1);
        else
            onPlane.SetRange(t, 1);
    }
}
