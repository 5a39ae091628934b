#pragma once
// Binding what the guess left: every triangle of the selection that no bone
// claimed goes to the bone that owns most of its neighbours across shared
// edges, layer by layer from the bound border inwards, so whole unbound
// regions fill in from their borders. Pieces that touch nothing bound (wings,
// hair, a cape, eyes inside the head) go whole to the bone nearest to them.
// Only active bones receive triangles.

#include <array>

#include "mesh/BitSet.h"
#include "kit/Vector3.h"
#include "mesh/ModelMesh.h"
#include "skeleton/SkeletonTables.h"

struct BoneSegment {
    bool active = false;
    Vec3d start, end;  // where the bone's joints stand, in the mesh's space
};

struct BindRemainingResult {
    std::array<int, kBoneCount> added{};  // triangles newly bound to each bone
    int byNeighbours = 0;                  // bound to a neighbour's bone
    int byNearness = 0;                    // bound, as part of a loose piece, to the nearest bone
    int left = 0;                          // still unbound (no active bone)
    int Total() const { return byNeighbours + byNearness; }
};

BindRemainingResult BindRemaining(const ModelMesh& mesh, const TriangleSet& selection,
                                  const std::array<BoneSegment, kBoneCount>& bones,
                                  const std::array<TriangleSet*, kBoneCount>& bound);

// The distance from a point to a bone's segment.
double DistanceToSegment(const Vec3d& p, const Vec3d& a, const Vec3d& b);
