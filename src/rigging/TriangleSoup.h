#pragma once
// The geometry the rigging code works on: points and the triangles between
// them, nothing else. Built from the imported mesh as it stands in the scene.

#include <array>
#include <vector>

#include "kit/Vector3.h"

class ModelMesh;

struct TriangleSoup {
    std::vector<Vec3d> points;
    std::vector<std::array<int, 3>> triangles;

    // The mesh's triangles whose three corners are vertices of the mesh at
    // finite positions, with every vertex of the mesh (unused ones are never
    // looked at).
    static TriangleSoup FromMesh(const ModelMesh& mesh);

    // Lowest and highest coordinates of the points that triangles use; false
    // when there is no triangle.
    bool Bounds(Vec3d& low, Vec3d& high) const;
    // The volume the triangles enclose, counted with their winding: negative
    // when they face inwards (as after a mirror, which reverses every
    // triangle's winding against its new normal).
    double SignedVolume() const;
};
