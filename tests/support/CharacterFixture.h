#pragma once
// Closed tubes around bones: a character-like mesh for the binding tests and
// benchmarks. Every tube is wound outward and shares no vertex with another.

#include <array>

#include "kit/C3dFrame.h"
#include "kit/Vector3.h"
#include "mesh/ModelMesh.h"
#include "skeleton/SkeletonModel.h"

namespace characterfixture {

// Appends a closed tube of `sides` sides from `from` to `to`, cut into
// `segments` rings, its ends closed by fans around a centre vertex on the
// axis: 2 * sides * (segments + 1) triangles. Marks its vertices used and
// answers its first triangle.
int AddTube(ModelMesh& mesh, const Vec3d& from, const Vec3d& to, double radius, int sides, int segments);

// Tube b covers triangles first[b] .. first[b + 1] - 1.
struct BoneTubes {
    std::array<int, kBoneCount + 1> first{};
};

// Replaces the model's imported mesh by one eight-sided tube around every
// bone, from its start joint to its end joint as they stand relative to
// `scene`: the 17 longest bones in three rings, the others in two, 2,048
// triangles in all.
BoneTubes BuildCharacter(SkeletonModel& model, const C3dFrame* scene);

}  // namespace characterfixture
