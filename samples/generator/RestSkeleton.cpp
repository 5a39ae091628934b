#include "RestSkeleton.h"

RestSkeleton::RestSkeleton()
{
    model_->SetReferenceFrame(&scene_);
    model_->BuildSkeleton();
    model_->HangShapes(scene_);
    restPose_ = model_->workPose;
    for (int j = 0; j < kJointCount; ++j) {
        Vec3d scene = model_->joints[j].Shape()->GetPosition(&scene_);
        restJoints_[j] = {-scene.x, scene.y, scene.z};
    }
}
