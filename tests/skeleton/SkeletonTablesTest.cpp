/*
 * Cross-checks the constant skeleton tables against each other, then tries lookups inside and
 * outside their ranges, and last confirms that a new SkeletonModel numbers and links its elements
 * from those tables. Two rules hold the tables together: bone j - 1 ends at joint j, and parents
 * precede their children in the hierarchy.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "skeleton/SkeletonModel.h"
#include "skeleton/SkeletonTables.h"

TEST(SkeletonTables, JointAndBoneTablesAgree)
{
    // Starts at 1 because joint 0 is the root: it has no parent and no bone ending at it, as the
    // two checks after the loop state.
    for (int j = 1; j < kJointCount; ++j) {
        int b = JointInboundBone(j);
        ASSERT_EQ(b, j - 1);
        EXPECT_EQ(BoneJointTable[b][1], j) << "bone " << b << " ends at its joint";
        EXPECT_EQ(JointParents[j], BoneJointTable[b][0]) << "joint " << j;
        const Vector3& o = DefaultJointOffsets[j];
        double length = std::sqrt(double(o.x) * o.x + double(o.y) * o.y + double(o.z) * o.z);
        // The printed offsets agree with the lengths to a few thousandths.
        EXPECT_NEAR(length, DefaultBoneLength(b), 0.005) << "joint " << j;
    }
    EXPECT_EQ(JointInboundBone(0), kNoBone);
    EXPECT_EQ(JointParents[0], -1);
}

TEST(SkeletonTables, HierarchyIsBreadthFirstWithTheTablesParents)
{
    // A single pass in this order meets each parent before its children, which `seen` tracks; the
    // first entry has parent -1 and skips that check.
    const int order[kJointCount] = {0,  1,  5,  9,  36, 2,  6,  10, 37, 3,  7,  26, 11,
                                    17, 29, 31, 4,  8,  12, 18, 27, 30, 32, 34, 13, 19,
                                    28, 33, 35, 14, 15, 20, 21, 16, 22, 23, 24, 25};
    bool seen[kJointCount] = {};
    for (int i = 0; i < kJointCount; ++i) {
        const JointPair& pair = JointHierarchy[i];
        EXPECT_EQ(pair.joint, order[i]);
        EXPECT_EQ(pair.parent, JointParents[pair.joint]);
        if (pair.parent >= 0) {
            EXPECT_TRUE(seen[pair.parent]) << "parent of " << pair.joint << " comes first";
        }
        seen[pair.joint] = true;
    }
}

TEST(SkeletonTables, LookupsOutsideTheirRangeHaveNoEffect)
{
    EXPECT_EQ(BoneName(37), "");
    EXPECT_EQ(BoneName(-1), "");
    EXPECT_EQ(BoneName(27), "head");
    // Values that no valid lookup gives, so a failed call that wrote to its outputs would show.
    int start = 99, end = 98;
    EXPECT_FALSE(BoneJoints(-1, start, end));
    EXPECT_FALSE(BoneJoints(37, start, end));
    EXPECT_EQ(start, 99);
    EXPECT_EQ(end, 98);
    // Bone 14 runs from joint 13 to 15: a bone's start is not always the joint numbered one below
    // its end.
    EXPECT_TRUE(BoneJoints(14, start, end));
    EXPECT_EQ(start, 13);
    EXPECT_EQ(end, 15);
    EXPECT_EQ(DefaultBoneLength(37), 0.0);
    EXPECT_EQ(DefaultBoneLength(21), 26.77);
    EXPECT_EQ(MeshNodeBoneCount(4), 4);
    EXPECT_EQ(MeshNodeBone(4, 0), 4);
    EXPECT_EQ(MeshNodeBone(4, 4), 32);
}

TEST(SkeletonModel, ConstructionNumbersAndConnectsEveryElement)
{
    auto model = std::make_unique<SkeletonModel>();
    for (int j = 0; j < kJointCount; ++j)
        EXPECT_EQ(model->joints[j].index, j);
    for (int b = 0; b < kBoneCount; ++b) {
        EXPECT_EQ(model->bones[b].index, b);
        EXPECT_EQ(model->bones[b].startJoint, &model->joints[BoneJointTable[b][0]]);
        EXPECT_EQ(model->bones[b].endJoint, &model->joints[BoneJointTable[b][1]]);
    }
    for (int n = 0; n < kMeshNodeCount; ++n)
        EXPECT_EQ(model->activeMeshNodes[n], 1);
    EXPECT_EQ(model->rigidBones, 1);
    EXPECT_EQ(model->hierarchical, 1);
    EXPECT_EQ(model->poseValid, 0);
    EXPECT_EQ(model->planeVisible, 0);
    EXPECT_EQ(model->dividingPlane.enabled, 0);
    EXPECT_EQ(model->BoneLength(37), 0.0);
}
