/*
 * Checks how the text of a joint map is parsed, how its names are resolved to joints of a BVH
 * file, and how a built-in map is picked from the joint names alone. The hierarchies are single
 * chains, so a joint's index is its place in the list of names and the End Site takes the next
 * one. Parsing needs no BVH file and comes first; resolving then fills map.source, where -1 marks
 * a joint of ours without a counterpart. Error messages are compared word for word, so rewording
 * one means changing it here too.
 */
#include <gtest/gtest.h>

#include <string>

#include "MocapFixtures.h"
#include "ScratchFiles.h"
#include "mocap/JointMap.h"

namespace {

// A hierarchy holding the given joints, each a child of the one before, the
// last with an End Site; one frame of zeros.
std::string ChainBvh(const std::vector<std::string>& names)
{
    // The list must not be empty, or the End Site would have no ROOT around it.
    std::string text = "HIERARCHY\n";
    for (std::size_t i = 0; i < names.size(); ++i)
        text += std::string(i == 0 ? "ROOT " : "JOINT ") + names[i] + "\n{\nOFFSET 0 1 0\nCHANNELS 1 Xrotation\n";
    text += "End Site\n{\nOFFSET 0 1 0\n}\n";
    // Each joint left its brace open so that the next would nest inside it; all are closed here,
    // after the End Site.
    for (std::size_t i = 0; i < names.size(); ++i)
        text += "}\n";
    text += "MOTION\nFrames: 1\nFrame Time: 1\n";
    // One value for each joint's single channel: three names give a row of three zeros.
    for (std::size_t i = 0; i < names.size(); ++i)
        text += "0 ";
    return text + "\n";
}

}  // namespace

TEST(JointMap, ResolvesNamesAlternativesAndEndSites)
{
    BvhFile bvh = ParseOrFail(ChainBvh({"Hips", "LeftUpLeg", "LeftLeg"}));
    // The lines also vary what the parser must tolerate: letter case, doubled or missing spaces,
    // trailing comments, a blank line and a CRLF ending.
    JointMap map = MapOrFail("# the leg\n"
                             "Hip Anchor = Hips   # any letter case\n"
                             "left  hip=LeftUpLeg\n"
                             "left knee = LeftKnee | LeftLeg\n"
                             "\n"
                             "left ankle = end of LeftLeg\r\n",
                             bvh);
    EXPECT_EQ(map.source[0], 0);
    EXPECT_EQ(map.source[1], 1);
    EXPECT_EQ(map.source[2], 2);  // the first alternative the file has
    EXPECT_EQ(map.source[3], 3);  // the End Site
    EXPECT_EQ(map.source[4], -1);
    EXPECT_EQ(map.MappedCount(), 4);

    // Built-in maps are lenient: what the file lacks stays unmapped.
    JointMapText text;
    BvhError error;
    ASSERT_TRUE(ParseJointMap(BuiltInJointMapText("cmu"), text, error)) << error.Text();
    // The false asks for lenient resolving. The map still holds the result from above, so
    // source[3] going from 3 to -1 also shows that resolving replaces old entries.
    EXPECT_TRUE(ResolveJointMap(text, bvh, false, map, error)) << error.Text();
    EXPECT_EQ(map.MappedCount(), 3);
    EXPECT_EQ(map.source[3], -1);  // LeftFoot is not in the file
    ASSERT_TRUE(ParseJointMap(BuiltInJointMapText("classic"), text, error)) << error.Text();
    EXPECT_TRUE(BuiltInJointMapText("other").empty());
}

TEST(JointMap, MalformedMapsGiveTheirErrorAndLine)
{
    BvhFile bvh = ParseOrFail(ChainBvh({"Hips", "LeftUpLeg", "LeftLeg"}));
    struct Case {
        const char* text;
        // Counted from 1; 0 where the fault belongs to the map as a whole, such as a missing hip
        // anchor.
        int line;
        const char* message;
    } cases[] = {
        {"hip anchor = Hips\nleft hip LeftUpLeg\n", 2, "expected 'our joint = BVH joint'"},
        {"\n\nleft hipp = LeftUpLeg\n", 3, "'left hipp' is not a joint of the skeleton"},
        {"left hip = LeftUpLeg\nhip anchor = Hips\nLeft Hip = Hips\n", 3,
         "'left hip' is mapped twice (first on line 1)"},
        {"hip anchor =   # nothing\n", 1, "a BVH joint name is missing after '='"},
        {"hip anchor = Hips |\n", 1, "a BVH joint name is missing after '|'"},
        {"hip anchor = Hips\nleft hip = Left\x02Leg\n", 2, "the line holds a control character"},
        // Resolving a map file: every line must find a joint.
        {"hip anchor = Hips\nleft knee = LeftKnee | end of LeftUpLeg\n", 2,
         "the BVH file has no joint 'LeftKnee' or 'end of LeftUpLeg' for 'left knee'"},
        {"left hip = LeftUpLeg\n", 0,
         "'hip anchor' has no counterpart; the map must name the BVH joint for it (usually the ROOT)"},
    };
    for (const Case& c : cases) {
        JointMapText text;
        JointMap map;
        BvhError error;
        // A parse error ends the chain here, so only the last two cases reach the strict
        // resolving.
        const bool ok = ParseJointMap(c.text, text, error) && ResolveJointMap(text, bvh, true, map, error);
        EXPECT_FALSE(ok) << c.text;
        EXPECT_EQ(error.line, c.line) << c.text;
        EXPECT_EQ(error.message, c.message) << c.text;
        // Holds even where an earlier line was good: 'hip anchor = Hips' resolves, yet the failing
        // second line must leave nothing mapped.
        EXPECT_EQ(map.MappedCount(), 0) << c.text;
    }

    ScratchDirectory dir;
    JointMap map;
    BvhError error;
    EXPECT_FALSE(ReadJointMapFile(dir.File("none.map"), bvh, map, error));
    EXPECT_EQ(error.Text(), "can't read the joint map '" + dir.File("none.map") + "'");
}

TEST(JointMap, TheNamingStyleIsDetectedFromTheNames)
{
    struct Case {
        std::vector<std::string> names;
        const char* style;  // "" for none
    } cases[] = {
        {{"Hips", "LowerBack", "Spine", "Spine1", "Neck", "Neck1", "Head"}, ""},  // too few joints
        {{"Hips", "LHipJoint", "LeftUpLeg", "LeftLeg", "LeftFoot", "LeftToeBase", "LowerBack", "Spine", "Spine1",
          "Neck", "Neck1", "Head"},
         "cmu"},
        {{"Hips", "Ab", "Chest", "LeftCollar", "LeftShoulder", "LeftElbow", "LeftWrist", "Neck", "Head"},
         "classic"},
        {{"pelvis", "spine_01", "spine_02", "neck_01", "head", "thigh_l", "calf_l", "foot_l", "ball_l"}, ""},
    };
    for (const Case& c : cases) {
        // The chain hangs LowerBack below LeftToeBase, which no body does, so the style has to be
        // found without help from the hierarchy's shape.
        BvhFile bvh = ParseOrFail(ChainBvh(c.names));
        JointMap map;
        std::string error;
        const bool found = DetectJointMap(bvh, map, error);
        // A style is expected exactly when its string isn't empty. The second name labels a
        // failure because three of the cases share 'Hips' as their first.
        EXPECT_EQ(found, *c.style != '\0') << c.names[1];
        if (found) {
            EXPECT_EQ(map.name, c.style);
        } else {
            // Too few known names and wholly foreign names end in the same message.
            EXPECT_EQ(error, "the joint names follow neither built-in naming style (cmu, classic); give a joint "
                             "map with --map");
        }
    }
}
