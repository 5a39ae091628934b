#pragma once
// Mesh operations built on the bit sets and the ModelMesh queries: connected
// triangles, edge neighbours and the sorting of triangles by a plane.

#include <span>
#include <vector>

#include "mesh/BitSet.h"
#include "kit/Vector3.h"
#include "mesh/ModelMesh.h"
#include "mesh/VertexTriangleIndex.h"

// Clears `result` and fills it with the triangles of `allowed` connected to
// `seedVertex` through chains of shared vertices (triangles touching at one
// corner are connected). Answers the number of triangles added.
int FloodFill(const ModelMesh& mesh, TriangleSet& result, const TriangleSet& allowed, int seedVertex);
// The same with the mesh's vertex-triangle index built beforehand, for
// callers that flood the same mesh many times.
int FloodFill(const VertexTriangleIndex& index, const ModelMesh& mesh, TriangleSet& result,
              const TriangleSet& allowed, int seedVertex);

// Triangles sharing an edge with triangle t: for each edge (a, b), (b, c),
// (c, a) in turn, every other triangle with an edge joining the same two
// vertices, in edge order. A triangle sharing two edges with t is listed
// twice. With `out` null every neighbour is counted; otherwise at most
// `capacity` are stored and counted, the rest dropped.
int Neighbours(const ModelMesh& mesh, int t, int* out, int capacity);

// The first `limit` edge neighbours of every triangle of a mesh, listed as
// Neighbours lists them, found through an index of the edges by their end
// vertices instead of a scan of all edges per triangle.
class NeighbourTable {
public:
    NeighbourTable(const ModelMesh& mesh, int limit);
    int TriangleCount() const { return static_cast<int>(starts_.size()) - 1; }
    std::span<const int> Of(int t) const
    {
        return {list_.data() + starts_[t], static_cast<std::size_t>(starts_[t + 1] - starts_[t])};
    }

private:
    std::vector<int> starts_;
    std::vector<int> list_;
};

// Sorts the triangles of `source` by the plane through `point` with `normal`.
// A corner closer than 0.000001 to the plane counts as on it. A triangle goes
// to `positive` (no corner behind, one in front), `negative` (no corner in
// front, one behind) or `onPlane` (corners in front and behind, or all on the
// plane). The output sets are not cleared first; triangles naming a
// non-existent vertex are left out.
void SplitByPlane(const ModelMesh& mesh, const TriangleSet& source, const Vector3& normal, const Vector3& point,
                  TriangleSet& positive, TriangleSet& negative, TriangleSet& onPlane);
