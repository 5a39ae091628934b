#include <gtest/gtest.h>

#include "HumanoidFamily.h"
#include "SkeletonInScene.h"
#include "rigging/PlaceJoints.h"

// The joints go where they were asked, through the skeleton's own moves: each
// bone spans its joints with their distance as its length and an up at right
// angles to it, rigid bones stay as the user set them, and a pose captured
// from the result gives the same skeleton back.
TEST(PlaceJoints, MovesEveryJointAsADragWouldAndKeepsTheSkeletonPoseable)
{
    SkeletonInScene skeleton;
    SkeletonModel* model = skeleton.model.get();
    const C3dScene* scene = &skeleton.scene;
    model->SetRigidBones(1);

    const humanoidfamily::Character target =
        humanoidfamily::Build({"hanging arms, long legs", 1.1, 1.0, 1.0, 70.0, 8.0});
    PlaceJoints(*model, target.joints);

    auto at = [&](int j) { return skeleton.JointAt(j); };
    for (int j = 0; j < kJointCount; ++j)
        EXPECT_LT(Length(at(j) - target.joints[j]), 1e-3) << JointNames[j];
    for (int b = 0; b < kBoneCount; ++b) {
        const Vec3d from = at(BoneJointTable[b][0]), to = at(BoneJointTable[b][1]);
        EXPECT_NEAR(model->BoneLength(b), Length(to - from), 1e-3) << BoneNames[b];
        Vector3 direction, up;
        model->bones[b].Shape()->GetOrientation(scene, direction, up);
        EXPECT_NEAR(Dot(Normalize(Vec3d(up)), Normalize(to - from)), 0.0, 1e-3) << BoneNames[b];
    }
    EXPECT_EQ(model->rigidBones, 1);

    // Angles pass through single-precision placements and the capture's own
    // constants: a few thousandths on a body 60 units tall.
    PoseRecord pose;
    model->CapturePose(pose, 0);
    model->ApplyPose(pose);
    for (int j = 0; j < kJointCount; ++j)
        EXPECT_LT(Length(at(j) - target.joints[j]), 1e-2) << JointNames[j];
}
