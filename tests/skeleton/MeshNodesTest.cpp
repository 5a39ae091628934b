/*
 * Checks how switching mesh nodes on and off decides which bones and joints are shown in white,
 * shown in blue or hidden, and which bones count as active. Each case sets all the switches at
 * once, compares every bone and joint with the expected sets, then reads the switches back.
 */
#include <gtest/gtest.h>

#include <set>

#include "SkeletonScene.h"

namespace {

struct NodeCase {
    const char* name;
    std::set<int> nodes;
    std::set<int> whiteBones, blueBones, whiteJoints, blueJoints;
    bool everythingElseHidden;
};

}  // namespace

class MeshNodes : public SkeletonScene {};

TEST_F(MeshNodes, SwitchesDecideWhatIsShownAndHow)
{
    std::set<int> allBones, allJoints;
    for (int b = 0; b < kBoneCount; ++b)
        allBones.insert(b);
    for (int j = 0; j < kJointCount; ++j)
        allJoints.insert(j);
    std::set<int> nonAnchors = allBones;
    // These three stay blue and inactive even with every node switched on.
    for (int anchor : {28, 30, 35})
        nonAnchors.erase(anchor);

    const NodeCase cases[] = {
        {"all nodes", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, nonAnchors, {28, 30, 35}, allJoints, {},
         true},
        {"head only", {15}, {26, 27}, {25, 9, 8}, {26, 27, 28}, {10, 9, 0}, true},
        {"torso node 0 only",
         {0},
         {0, 4, 9, 25, 8, 10, 16},
         {28, 30, 35},
         {0, 1, 5, 36, 9, 10, 26, 11, 17, 29, 31},
         {},
         true},
    };
    // The cases share one model, so each call must also undo the previous one: bones 26 and 27 are
    // white for the head and must be hidden again for the torso.
    for (const NodeCase& c : cases) {
        int switches[kMeshNodeCount] = {};
        for (int n : c.nodes)
            switches[n] = 1;
        model->SetActiveMeshNodes(switches);
        for (int b = 0; b < kBoneCount; ++b) {
            char expected = c.whiteBones.count(b) ? 'w' : c.blueBones.count(b) ? 'b' : 'h';
            EXPECT_EQ(ColourOf(model->bones[b]), expected) << c.name << ", bone " << b;
            // Only white bones are active; a blue bone is visible but inactive.
            EXPECT_EQ(model->bones[b].IsActive(), expected == 'w') << c.name << ", bone " << b;
        }
        for (int j = 0; j < kJointCount; ++j) {
            char expected = c.whiteJoints.count(j) ? 'w' : c.blueJoints.count(j) ? 'b' : 'h';
            EXPECT_EQ(ColourOf(model->joints[j]), expected) << c.name << ", joint " << j;
        }
        int read[kMeshNodeCount];
        model->GetActiveMeshNodes(read);
        EXPECT_TRUE(std::equal(read, read + kMeshNodeCount, switches)) << c.name;
    }
}
