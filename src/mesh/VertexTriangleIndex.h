#pragma once
// The triangles around every vertex of a mesh, in ascending order: answers
// "the next triangle after this one that uses vertex v" without scanning the
// whole face list, exactly as ModelMesh::FindTriangleWithVertex would. Built
// from the mesh as it is; rebuild it after the face list changes (turning a
// triangle's winding changes nothing here).

#include <vector>

#include "mesh/ModelMesh.h"

class VertexTriangleIndex {
public:
    explicit VertexTriangleIndex(const ModelMesh& mesh);

    // Like FindTriangleWithVertex: the lowest triangle above `cursor` that
    // uses v; the cursor becomes it, or -1 (and false) when there is none.
    bool Next(int& cursor, int v) const;
    // The triangles using v, ascending.
    const int* Begin(int v) const { return triangles_.data() + starts_[v]; }
    const int* End(int v) const { return triangles_.data() + starts_[v + 1]; }
    bool IsVertex(int v) const { return v >= 0 && v + 1 < static_cast<int>(starts_.size()); }

private:
    std::vector<int> starts_;     // per vertex, where its triangles begin
    std::vector<int> triangles_;  // triangles grouped by vertex
};
