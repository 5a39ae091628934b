#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "MocapFixtures.h"
#include "mocap/BvhMotion.h"

namespace {

const double kPi = 3.14159265358979323846;

// Turns v about a unit axis by `degrees`, right-handed (Rodrigues' formula):
// worked out apart from the matrices under test.
Vec3d Turn(const Vec3d& v, const Vec3d& axis, double degrees)
{
    const double a = degrees * kPi / 180.0;
    return v * std::cos(a) + Cross(axis, v) * std::sin(a) + axis * (Dot(axis, v) * (1.0 - std::cos(a)));
}

Vec3d AxisOf(char name)
{
    return name == 'X' ? Vec3d(1, 0, 0) : name == 'Y' ? Vec3d(0, 1, 0) : Vec3d(0, 0, 1);
}

}  // namespace

TEST(BvhMotion, ThreeJointChainWithKnownRotationsGivesKnownPositions)
{
    BvhFile bvh = ParseOrFail(kLegBvh);
    BvhSkeletonPose pose;

    BvhRestPose(bvh, pose);
    ExpectVectorNear(pose.positions[0], {0, 0, 0}, 1e-12);
    ExpectVectorNear(pose.positions[1], {3, -3, 0}, 1e-12);
    ExpectVectorNear(pose.positions[2], {3, -18, 0}, 1e-12);
    ExpectVectorNear(pose.positions[3], {3, -33, 0}, 1e-12);

    // Frame 2: the root stands at (0, 33, 0); the thigh is turned 30 degrees
    // about x, which swings the knee and ankle backwards (towards -z).
    ASSERT_TRUE(BvhFramePose(bvh, 1, pose));
    const double c = std::cos(kPi / 6), s = std::sin(kPi / 6);
    ExpectVectorNear(pose.positions[1], {3, 30, 0}, 1e-12);
    ExpectVectorNear(pose.positions[2], {3, 30 - 15 * c, -15 * s}, 1e-12);
    ExpectVectorNear(pose.positions[3], {3, 30 - 30 * c, -30 * s}, 1e-12);
    // The End Site carries its joint's rotation.
    ExpectVectorNear(pose.rotations[3] * Vec3d(0, 1, 0), {0, c, s}, 1e-12);

    // Frame 3: moved to (5, 30, -2) and turned 90 degrees about y: the hip,
    // 3 to the left (+x), goes to -z.
    ASSERT_TRUE(BvhFramePose(bvh, 2, pose));
    ExpectVectorNear(pose.positions[0], {5, 30, -2}, 1e-12);
    ExpectVectorNear(pose.positions[1], {5, 27, -5}, 1e-12);
    ExpectVectorNear(pose.positions[3], {5, -3, -5}, 1e-12);

    EXPECT_FALSE(BvhFramePose(bvh, 3, pose));
    EXPECT_FALSE(BvhFramePose(bvh, -1, pose));
}

TEST(BvhMotion, RotationChannelsMultiplyInTheOrderTheyAreListed)
{
    // Every order of the three rotation channels, with position channels
    // mixed in: the joint's rotation is R(first) * R(second) * R(third), so a
    // vector is turned by the last-listed channel first.
    std::array<char, 3> order = {'X', 'Y', 'Z'};
    const double angles[3] = {25, -40, 70};  // for the first, second and third listed
    int orders = 0;
    do {
        std::string channels = "CHANNELS 6";
        for (int k = 0; k < 3; ++k)
            channels += std::string(" ") + "XYZ"[k] + "position " + order[k] + "rotation";
        const std::string text = "HIERARCHY\nROOT A\n{\nOFFSET 1 2 3\n" + channels +
                                 "\nEnd Site\n{\nOFFSET 0 0 4\n}\n}\nMOTION\nFrames: 1\nFrame Time: 1\n"
                                 "10 " + std::to_string(angles[0]) + " 20 " + std::to_string(angles[1]) + " 30 " +
                                 std::to_string(angles[2]) + "\n";
        BvhFile bvh = ParseOrFail(text);
        BvhSkeletonPose pose;
        ASSERT_TRUE(BvhFramePose(bvh, 0, pose));
        const std::string what(order.begin(), order.end());
        ExpectVectorNear(pose.positions[0], {11, 22, 33}, 1e-12, what);
        for (const Vec3d& v : {Vec3d(1, 0, 0), Vec3d(0, 1, 0), Vec3d(0.3, -0.5, 0.8)}) {
            Vec3d expected = v;
            for (int k = 2; k >= 0; --k)
                expected = Turn(expected, AxisOf(order[k]), angles[k]);
            ExpectVectorNear(pose.rotations[0] * v, expected, 1e-12, what);
        }
        ExpectVectorNear(pose.positions[1], Vec3d(11, 22, 33) + pose.rotations[0] * Vec3d(0, 0, 4), 1e-12, what);
        ++orders;
    } while (std::next_permutation(order.begin(), order.end()));
    EXPECT_EQ(orders, 6);
}

TEST(BvhMotion, PoseAxesFaceForwardAlongXWithTheLeftOnY)
{
    // BVH: left +x, up +y, forward +z.
    EXPECT_EQ(PoseFromBvh(Vec3d(1, 0, 0)), Vec3d(0, 1, 0));
    EXPECT_EQ(PoseFromBvh(Vec3d(0, 1, 0)), Vec3d(0, 0, 1));
    EXPECT_EQ(PoseFromBvh(Vec3d(0, 0, 1)), Vec3d(1, 0, 0));

    // A turn expressed in pose axes turns the converted vector the same way.
    C3dMatrix turn = BvhAxisRotation(BvhChannel::Yrotation, 35) * BvhAxisRotation(BvhChannel::Xrotation, -20);
    const Vec3d v(0.2, -0.7, 0.4);
    ExpectVectorNear(PoseFromBvh(turn) * PoseFromBvh(v), PoseFromBvh(turn * v), 1e-12);
    // A turn about the capture's up axis is one about ours.
    ExpectVectorNear(PoseFromBvh(BvhAxisRotation(BvhChannel::Yrotation, 90)) * Vec3d(1, 0, 0), {0, 1, 0}, 1e-12);
}
