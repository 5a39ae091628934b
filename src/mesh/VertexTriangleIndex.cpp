/*
 * Groups triangle numbers by vertex with a counting sort: the constructor counts, sums and fills,
 * and Next then bisects one vertex's group. Filling in ascending triangle order leaves each group
 * sorted, which that search depends on.
 */
#include "mesh/VertexTriangleIndex.h"

#include <algorithm>

VertexTriangleIndex::VertexTriangleIndex(const ModelMesh& mesh)
{
    const int vertexCount = mesh.SafeVertexCount();
    const int triangleCount = mesh.SafeTriangleCount();
    starts_.assign(vertexCount + 1, 0);
    // A triangle is listed once per distinct vertex it uses.
    auto corners = [&](int t, int (&out)[3]) {
        int n = 0;
        for (int k = 1; k <= 3; ++k) {
            int v = mesh.faces[4 * t + k];
            if (mesh.IsVertex(v) && std::find(out, out + n, v) == out + n)
                out[n++] = v;
        }
        return n;
    };
    int used[3];
    for (int t = 0; t < triangleCount; ++t)
        for (int k = 0, n = corners(t, used); k < n; ++k)
            ++starts_[used[k] + 1];
    // Counts were stored one slot up, so this running sum turns them into begin offsets: counts 2,
    // 0, 3 become starts 0, 2, 2, 5.
    for (int v = 0; v < vertexCount; ++v)
        starts_[v + 1] += starts_[v];
    triangles_.resize(starts_[vertexCount]);
    std::vector<int> fill(starts_.begin(), starts_.end() - 1);
    for (int t = 0; t < triangleCount; ++t)
        for (int k = 0, n = corners(t, used); k < n; ++k)
            triangles_[fill[used[k]]++] = t;
}

bool VertexTriangleIndex::Next(int& cursor, int v) const
{
    if (IsVertex(v)) {
        const int* found = std::upper_bound(Begin(v), End(v), cursor);
        if (found != End(v)) {
            cursor = *found;
            return true;
        }
    }
    cursor = -1;
    return false;
}
