#pragma once
// Which vertices of the generated model each bone moves: the vertices of its
// body part that the part was built with. Found once for a run of poses in
// which the body parts stay as they are (an export), it spares walking every
// bone's vertex sets at every pose.

#include <array>
#include <vector>

#include "skeleton/PoseRecord.h"
#include "skeleton/SkeletonTables.h"

class SkeletonModel;

class GeneratedModelPosing {
public:
    explicit GeneratedModelPosing(const SkeletonModel& model);

    bool MovesAnyVertex() const { return !vertices_.empty(); }
    // Turns each bone's vertices from its body part and its three reference
    // points by the bone's angles in `current` (pose axes) and moves them to
    // its origin; the vertices go into the generated model with x negated
    // (scene axes). Bones in index order, vertices in ascending order.
    void Apply(SkeletonModel& model, const PoseRecord& current) const;

private:
    std::vector<int> vertices_;                 // bone by bone
    std::array<int, kBoneCount + 1> starts_{};  // where each bone's vertices begin
};
