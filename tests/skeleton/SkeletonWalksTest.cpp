/*
 * Runs the model's joint and bone iterators to their end and compares the visiting order with the
 * hierarchy table or a written-out list. The caller holds the walk's state in a cursor, so each
 * walk is a loop of calls until one returns false.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "SkeletonScene.h"

namespace {

std::vector<int> WalkJoints(SkeletonModel& model, bool forward, bool enabledOnly, bool flat)
{
    std::vector<int> joints;
    // A cursor of -1 starts a walk, and the final call that returns false puts it back to -1,
    // ready for another walk.
    int cursor = -1, parent = 0, joint = 0;
    auto next = [&] {
        return flat ? model.NextJointFlat(forward, enabledOnly, cursor, parent, joint)
                    : model.NextJointPair(forward, enabledOnly, cursor, parent, joint);
    };
    while (next())
        joints.push_back(joint);
    EXPECT_EQ(joint, kNoJoint);
    EXPECT_EQ(parent, kNoJoint);
    EXPECT_EQ(cursor, -1);
    return joints;
}

}  // namespace

TEST(SkeletonWalks, HierarchyWalkBothWays)
{
    auto model = std::make_unique<SkeletonModel>();
    std::vector<int> forward = WalkJoints(*model, true, false, false);
    ASSERT_EQ(forward.size(), 38u);
    for (int i = 0; i < kJointCount; ++i)
        EXPECT_EQ(forward[i], JointHierarchy[i].joint);
    std::vector<int> backward = WalkJoints(*model, false, false, false);
    EXPECT_EQ(backward, std::vector<int>(forward.rbegin(), forward.rend()));

    std::vector<int> flat = WalkJoints(*model, false, false, true);
    ASSERT_EQ(flat.size(), 38u);
    EXPECT_EQ(flat.front(), 37);
    EXPECT_EQ(flat.back(), 0);
}

TEST(SkeletonWalks, EnabledOnlySkipsJointsWhoseJointOrParentIsHidden)
{
    auto model = std::make_unique<SkeletonModel>();
    model->joints[10].enabled = 0;  // upper back: its children hang on a hidden parent
    std::vector<int> walked = WalkJoints(*model, true, true, false);
    for (int skipped : {10, 26, 11, 17, 29, 31})
        EXPECT_EQ(std::count(walked.begin(), walked.end(), skipped), 0) << skipped;
    // The hidden joint and its five direct children drop out, 38 - 6 = 32; deeper joints stay,
    // because only the direct parent counts.
    EXPECT_EQ(walked.size(), 38u - 6u);
    std::vector<int> flat = WalkJoints(*model, true, true, true);
    // The flat walk ignores parents, so it loses joint 10 alone.
    EXPECT_EQ(flat.size(), 37u);
}

TEST(SkeletonWalks, NextBoneFollowsTheEndJointsInHierarchyOrder)
{
    auto model = std::make_unique<SkeletonModel>();
    // Each entry is the matching joint of the hierarchy minus 1, without the root: joints 1, 5, 9,
    // 36 give bones 0, 4, 8, 35.
    const std::vector<int> expected = {0,  4,  8,  35, 1,  5,  9,  36, 2,  6,  25, 10, 16,
                                       28, 30, 3,  7,  11, 17, 26, 29, 31, 33, 12, 18, 27,
                                       32, 34, 13, 14, 19, 20, 15, 21, 22, 23, 24};
    std::vector<int> bones;
    int cursor = -1, bone = 0;
    while (model->NextBone(true, false, cursor, bone))
        bones.push_back(bone);
    EXPECT_EQ(bones, expected);
    EXPECT_EQ(bone, kNoBone);
    EXPECT_EQ(cursor, -1);
}
