#pragma once
// Which vertices of the generated model each bone moves: the vertices of its
// body part that the part was built with, and where they lie in the part.
// Found once for a run of poses in which the body parts stay as they are (an
// export), it spares walking every bone's vertex sets at every pose.

#include <array>
#include <vector>

#include "kit/C3dMatrix.h"
#include "kit/Vector3.h"
#include "skeleton/PoseRecord.h"
#include "skeleton/ReferenceSkeleton.h"
#include "skeleton/SkeletonTables.h"

class SkeletonModel;
class ModelMesh;

// How a pose moves one bone's vertices and reference points: turned by the
// bone's rotation, then moved to its origin.
struct BoneMotion {
    C3dMatrix rotation;
    Vec3d origin;

    Vec3d Move(const Vec3d& point) const { return rotation * point + origin; }
};
using BoneMotions = std::array<BoneMotion, kBoneCount>;

class GeneratedModelPosing {
public:
    explicit GeneratedModelPosing(const SkeletonModel& model);

    bool MovesAnyVertex() const { return !vertices_.empty(); }
    // The motions of the bones by their angles and origins in `current`
    // (pose axes).
    static BoneMotions Motions(const PoseRecord& current);
    // Turns each bone's vertices from its body part and its three reference
    // points by the bone's angles in `current` (pose axes) and moves them to
    // its origin; the vertices go into the generated model with x negated
    // (scene axes). Bones in index order, vertices in ascending order.
    void Apply(SkeletonModel& model, const PoseRecord& current) const;
    // Apply's vertices into `generated`.
    void MoveVertices(const BoneMotions& motions, ModelMesh& generated) const;
    // Apply's reference points: each bone's three points of `points`, moved.
    static void MoveReferencePoints(const BoneMotions& motions, ReferenceSkeleton& points);
    // Apply's vertices in pose axes (x as the pose has it): place(v, p) for
    // each moved vertex v, in Apply's order.
    template <typename Place>
    void PlaceVertices(const BoneMotions& motions, Place&& place) const
    {
        for (int b = 0; b < kBoneCount; ++b) {
            const BoneMotion& motion = motions[static_cast<std::size_t>(b)];
            for (int k = starts_[b]; k < starts_[b + 1]; ++k) {
                const std::size_t at = static_cast<std::size_t>(k);
                place(vertices_[at], motion.Move(Vec3d(partPositions_[at])));
            }
        }
    }

private:
    std::vector<int> vertices_;                 // bone by bone
    std::vector<Vector3> partPositions_;        // each one's place in its bone's part
    std::array<int, kBoneCount + 1> starts_{};  // where each bone's vertices begin
};
