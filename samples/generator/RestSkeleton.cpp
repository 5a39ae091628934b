#include "RestSkeleton.h"

namespace {

// Each joint under its parent frame and each bone under its end joint, as
// the tool's frame hangs them, so that posing carries the skeleton the same
// way as in the tool.
void HangJointsAndBones(SkeletonModel& model)
{
    int cursor = -1, parent = 0, j = 0;
    while (model.NextJoint(true, false, cursor, parent, j))
        if (C3dFrame* frame = model.JointParentFrame(j))
            frame->AddChild(model.joints[j].Shape());
    int b = 0;
    cursor = -1;
    while (model.NextBone(true, false, cursor, b))
        if (C3dFrame* frame = model.BoneParentFrame(b))
            frame->AddChild(model.bones[b].Shape());
}

}  // namespace

RestSkeleton::RestSkeleton()
{
    model_->SetReferenceFrame(&scene_);
    model_->BuildSkeleton();
    HangJointsAndBones(*model_);
    restPose_ = model_->workPose;
    for (int j = 0; j < kJointCount; ++j) {
        Vec3d scene = model_->joints[j].Shape()->GetPosition(&scene_);
        restJoints_[j] = {-scene.x, scene.y, scene.z};
    }
}
