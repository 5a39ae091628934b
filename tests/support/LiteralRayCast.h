#pragma once
// The plain ray cast at a mesh's triangles, used by the plain forms of
// Finalize and of the initial bone guess: one plane record per triangle, and
// a search for the triangle a ray reaches first that tests every triangle in
// index order.

#include <vector>

#include "mesh/BitSet.h"
#include "kit/Vector3.h"
#include "mesh/ModelMesh.h"
#include "mesh/TrianglePlane.h"

// The plane record of every triangle of the mesh, from its winding as it
// stands. A triangle naming a missing vertex gets none: it is left out of
// `hasRecord`, so no ray meets it.
inline void LiteralPlaneRecords(const ModelMesh& mesh, std::vector<TrianglePlane>& records, TriangleSet& hasRecord)
{
    const int triangleCount = mesh.SafeTriangleCount();
    records.assign(triangleCount, TrianglePlane{});
    hasRecord.Clear();
    for (int t = 0; t < triangleCount; ++t) {
        int a = 0, b = 0, c = 0;
        if (!mesh.GetTriangle(t, a, b, c))
            continue;
        records[t] = ModelMesh::BuildTrianglePlane(mesh.vertices[a], mesh.vertices[b], mesh.vertices[c]);
        hasRecord.SetRange(t, 1);
    }
}

// The triangle the ray meets first, among triangles 0..count-1 of `hasRecord`,
// or -1. A hit takes the lead when it is nearer than the lead so far, or
// exactly as near while the lead is not `own`: so `own` keeps a lead it holds
// on a tie, and otherwise the later triangle wins a tie.
inline int LiteralNearestHit(const TrianglePlane* records, const TriangleSet& hasRecord, int count,
                             const Vec3d& origin, const Vec3d& direction, int own)
{
    constexpr double kStartingDistance = 100000.0;
    int lead = -1;
    double leadDistance = kStartingDistance;
    for (int j = 0; j < count; ++j) {
        Vec3d hit;
        if (!hasRecord.Test(j) || !ModelMesh::IntersectRay(records[j], origin, direction, hit))
            continue;
        const double distance = Length(hit - origin);
        const bool takesLead = lead == own ? distance < leadDistance : distance <= leadDistance;
        if (takesLead) {
            lead = j;
            leadDistance = distance;
        }
    }
    return lead;
}
