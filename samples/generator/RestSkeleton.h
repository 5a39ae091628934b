#pragma once
// The default skeleton built in a scene of its own. The rest pose and the
// rest positions of the joints are kept from the moment it was built, so they
// stay the same however the skeleton is posed afterwards.

#include <memory>

#include "kit/C3dScene.h"
#include "skeleton/SkeletonModel.h"

class RestSkeleton {
public:
    RestSkeleton();

    SkeletonModel& Model() { return *model_; }
    const C3dScene& Scene() const { return scene_; }
    // The rest pose, as the skeleton captured it when it was built.
    const PoseRecord& RestPose() const { return restPose_; }
    // Where joint j stands in the rest pose, in pose axes (x forward, y to the
    // skeleton's left, z up).
    Vec3d RestJoint(int j) const { return restJoints_[j]; }

private:
    C3dScene scene_;
    std::unique_ptr<SkeletonModel> model_ = std::make_unique<SkeletonModel>();
    PoseRecord restPose_;
    Vec3d restJoints_[kJointCount];
};
