/*
 * Checks the geometry behind poses without placing anything in a scene: default joint positions,
 * the end point and up vector of one bone turned by three angles, the angle helpers, and bone
 * lengths read from a record. The last test ties these together by rebuilding whole skeletons one
 * joint at a time with BoneEnd and requiring PoseSkeletonPoints to give exactly the same points.
 */
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "SkeletonScene.h"

TEST(SkeletonGeometry, DefaultJointPositionSumsConvertedOffsets)
{
    auto model = std::make_unique<SkeletonModel>();
    Vector3 toes = model->DefaultJointPosition(4);
    EXPECT_EQ(toes.x, 7.79f);
    EXPECT_EQ(toes.y, 3.13908f);
    EXPECT_FLOAT_EQ(toes.z, -33.49908f);
    Vector3 root = model->DefaultJointPosition(0);
    EXPECT_EQ(root, (Vector3{0, 0, 0}));
}

TEST(SkeletonGeometry, DefaultJointPositionReadsTheWorkPoseOnceOneIsRecorded)
{
    auto model = std::make_unique<SkeletonModel>();
    PoseRecord pose;
    pose.boneOrigins[8][0] = 1;
    pose.boneOrigins[8][1] = 2;
    pose.boneOrigins[8][2] = 3;
    pose.boneOrigins[1][0] = 10;  // start of the left thigh
    // A quarter turn about z takes the rest direction +x to -y, so the default thigh of 14.62 puts
    // joint 2 at (10, 0 - 14.62, 0).
    pose.boneAngles[1][2] = 1.5707963419;
    model->SetWorkPose(pose);
    EXPECT_EQ(model->DefaultJointPosition(0), (Vector3{1, 2, 3}));
    // Joint 2 ends bone 1: its origin plus the default length turned by Rz.
    ExpectNear(model->DefaultJointPosition(2), {10, -14.62, 0}, 1e-5);
}

TEST(SkeletonGeometry, BoneEndTurnsTheRestBoneAlongX)
{
    BoneEndResult rest = SkeletonModel::BoneEnd({1, 2, 3}, {0, 0, 0}, 5);
    EXPECT_EQ(rest.end, (Vector3{6, 2, 3}));
    EXPECT_EQ(rest.up, (Vector3{0, 1, 0}));

    BoneEndResult down = SkeletonModel::BoneEnd({1, 2, 3}, {0, 0, 1.5707963419}, 5);
    ExpectNear(down.end, {1, -3, 3}, 1e-6);
    ExpectNear(down.up, {1, 0, 0}, 1e-6);

    // M = (Ry * Rz) * Rx: the roll about x turns the up vector only.
    BoneEndResult rolled = SkeletonModel::BoneEnd({0, 0, 0}, {1.5707963419, 0, 0}, 2);
    ExpectNear(rolled.end, {2, 0, 0}, 1e-6);
    ExpectNear(rolled.up, {0, 0, -1}, 1e-6);
    BoneEndResult turned = SkeletonModel::BoneEnd({0, 0, 0}, {0, 1.5707963419, 0}, 2);
    ExpectNear(turned.end, {0, 0, 2}, 1e-6);
}

TEST(SkeletonGeometry, PlaneAngleAndWrapping)
{
    // On x = 0 the result is one or three quarter turns, so (0, -1) gives 4.712 and not -1.571,
    // and the origin counts as a quarter turn. For other x the angle lies between minus and plus
    // half a turn.
    struct Case {
        double x, y, angle;
    } cases[] = {
        {0, -1, 4.7123890257},
        {0, 0, 1.5707963419},
        {0, 2, 1.5707963419},
        {1, 0, 0},
        {1, 1, std::atan(1.0)},
        {1, -1, -std::atan(1.0)},
        {-1, -1, std::atan(1.0) - 3.1415926838},
        {-1, 1, 3.1415926838 - std::atan(1.0)},
        {-1, 0, 3.1415926838},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(PlaneAngle(c.x, c.y), c.angle) << c.x << "," << c.y;

    // Only angles beyond one full turn either way are changed: -13 gains two turns and becomes
    // about -0.434, while -6 and the full turn itself stay. The result can therefore be negative.
    EXPECT_DOUBLE_EQ(WrapAngle(6.2831853676), 6.2831853676);
    EXPECT_DOUBLE_EQ(WrapAngle(7.0), 7.0 - 6.2831853676);
    EXPECT_DOUBLE_EQ(WrapAngle(-13.0), -13.0 + 2 * 6.2831853676);
    EXPECT_DOUBLE_EQ(WrapAngle(-6.0), -6.0);
}

TEST(SkeletonGeometry, LengthsFromPoseKeepTheDefaultsOfTheTips)
{
    auto model = std::make_unique<SkeletonModel>();
    PoseRecord pose;
    for (int b = 0; b < kBoneCount; ++b)
        for (int k = 0; k < 3; ++k)
            pose.boneOrigins[b][k] = 2.0 * BoneJointTable[b][0] + k;  // joint j sits at (2j, 2j+1, 2j+2)
    double lengths[kBoneCount];
    model->LengthsFromPose(pose, lengths);
    const std::set<int> tips = {3, 7, 13, 15, 19, 21, 22, 23, 24, 27, 29, 32, 34, 36};
    for (int b = 0; b < kBoneCount; ++b) {
        if (tips.count(b)) {
            EXPECT_EQ(lengths[b], DefaultBoneLength(b)) << b;
        } else {
            // Each coordinate of joint j is 2j plus a constant, so a bone from joint 1 to joint 2
            // spans (2, 2, 2), which is sqrt(3) * 2 long.
            double step = 2.0 * (BoneJointTable[b][1] - BoneJointTable[b][0]);
            EXPECT_DOUBLE_EQ(lengths[b], std::sqrt(3.0) * std::abs(step)) << b;
        }
    }
}

TEST(SkeletonGeometry, PoseSkeletonPointsTurnEachBoneFromItsStartJoint)
{
    // The definition, a joint at a time: the root at bone 8's origin, every
    // other joint at the end of its inbound bone turned from its start joint.
    auto model = std::make_unique<SkeletonModel>();
    // A lambda cannot name itself, so it gets itself as the first argument and recurses up the
    // parents until joint 0.
    auto joint = [&model](auto& self, int j, const PoseRecord& pose) -> Vector3 {
        if (j == 0)
            return Vec3d(pose.boneOrigins[8][0], pose.boneOrigins[8][1], pose.boneOrigins[8][2]).ToFloat();
        const int b = JointInboundBone(j);
        const Vector3 start = self(self, BoneJointTable[b][0], pose);
        const Vec3d angles(pose.boneAngles[b][0], pose.boneAngles[b][1], pose.boneAngles[b][2]);
        return SkeletonModel::BoneEnd(start, angles, model->bones[b].length).end;
    };
    std::mt19937 random(38);
    std::uniform_real_distribution<double> angle(-3.2, 3.2), origin(-20.0, 20.0), length(0.0, 12.0);
    for (int n = 0; n < 20; ++n) {
        PoseRecord pose;
        double lengths[kBoneCount];
        for (int b = 0; b < kBoneCount; ++b) {
            for (int k = 0; k < 3; ++k) {
                pose.boneAngles[b][k] = angle(random);
                pose.boneOrigins[b][k] = origin(random);
            }
            // Pose 0 has only zero lengths, which folds every joint onto the root.
            lengths[b] = n == 0 ? 0.0 : length(random);
        }
        model->SetBoneLengths(lengths);
        Vector3 joints[kJointCount];
        Vector3 ups[kBoneCount];
        model->PoseSkeletonPoints(pose, joints, ups);
        for (int j = 0; j < kJointCount; ++j)
            ASSERT_EQ(joints[j], joint(joint, j, pose)) << "pose " << n << ", joint " << j;
        for (int b = 0; b < kBoneCount; ++b) {
            const Vec3d angles(pose.boneAngles[b][0], pose.boneAngles[b][1], pose.boneAngles[b][2]);
            const Vec3d origin(pose.boneOrigins[b][0], pose.boneOrigins[b][1], pose.boneOrigins[b][2]);
            // Uses the bone's recorded origin and length 1, not its actual start and length, so
            // the up vector may depend on the angles alone.
            ASSERT_EQ(ups[b], SkeletonModel::BoneEnd(origin, angles, 1.0).up) << "pose " << n << ", bone " << b;
        }
    }
}
