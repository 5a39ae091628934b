/*
 * Checks the BVH reader against one small leg capture and many altered copies of it. The helpers
 * replace a line, replace a piece of text or cut the file short, so each case differs from a good
 * file in one place. Good variations must give the same joints and frame values, and bad ones must
 * give an exact message and line and leave no data behind. The expected line numbers and values
 * are tied to the layout of the leg file, so a change to that file means going through these cases
 * again.
 */
#include <gtest/gtest.h>

#include <string>

#include "MocapFixtures.h"
#include "ScratchFiles.h"
#include "mocap/BvhFile.h"

namespace {

// The leg file with line `number` (from 1) replaced.
std::string LegWithLine(int number, const std::string& replacement)
{
    // Works on the leg file line by line and ends every line it writes with a line break. An empty
    // replacement therefore leaves a blank line, and the lines after it keep their numbers.
    std::string text = kLegBvh, out;
    int line = 1;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        std::string current = text.substr(start, end - start);
        out += (line == number ? replacement : current) + "\n";
        // This relies on the text ending in a line break. Otherwise `end` would be npos, adding 1
        // would wrap to 0, and the loop would start over without end.
        start = end + 1;
        ++line;
    }
    return out;
}

// Changes the first match only. A missing match fails the test, because the unaltered text would
// otherwise parse well and the case would pass without testing its variation.
std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// The leg file up to and including line `lastLine`.
std::string LegUpTo(int lastLine)
{
    // Each round moves `at` just past the next line break, so the result ends with one. `lastLine`
    // must not exceed the number of lines in the file, or the search wraps back to the start.
    std::string text = kLegBvh;
    std::size_t at = 0;
    for (int line = 0; line < lastLine; ++line)
        at = text.find('\n', at) + 1;
    return text.substr(0, at);
}

}  // namespace

TEST(BvhReader, ReadsTheHierarchyChannelsAndFrames)
{
    BvhFile bvh = ParseOrFail(kLegBvh);
    // Four joints for three named ones: the End Site is stored as a joint too. The test stops here
    // on a wrong count, since the checks below index into the list.
    ASSERT_EQ(bvh.joints.size(), 4u);
    EXPECT_EQ(bvh.joints[0].name, "Hips");
    EXPECT_EQ(bvh.joints[0].parent, -1);
    EXPECT_EQ(bvh.joints[0].channelCount, 6);
    // The root's first three channels are positions, so its rotations begin at index 3.
    EXPECT_EQ(bvh.joints[0].channels[3], BvhChannel::Zrotation);
    EXPECT_EQ(bvh.joints[0].channels[5], BvhChannel::Yrotation);
    EXPECT_EQ(bvh.joints[1].name, "LeftUpLeg");
    EXPECT_EQ(bvh.joints[1].parent, 0);
    EXPECT_EQ(bvh.joints[1].offset, Vec3d(3, -3, 0));
    // Channels are numbered through the whole frame: the root has 0 to 5, this joint starts at 6,
    // and the next one at 6 + 3 = 9.
    EXPECT_EQ(bvh.joints[1].firstChannel, 6);
    EXPECT_EQ(bvh.joints[2].firstChannel, 9);
    // The line holding the joint's name, kept for messages such as the one about a second joint of
    // the same name.
    EXPECT_EQ(bvh.joints[2].line, 10);
    EXPECT_TRUE(bvh.joints[3].endSite);
    EXPECT_EQ(bvh.joints[3].parent, 2);
    EXPECT_EQ(bvh.joints[3].channelCount, 0);
    EXPECT_EQ(bvh.joints[3].offset, Vec3d(0, -15, 0));
    EXPECT_EQ(bvh.FindJoint("LeftLeg"), 2);
    EXPECT_EQ(bvh.FindJoint("Nowhere"), -1);
    EXPECT_EQ(bvh.EndSiteOf(2), 3);
    // Joint 1 has a child joint but no End Site of its own, which gives -1 as an unknown name does
    // in FindJoint.
    EXPECT_EQ(bvh.EndSiteOf(1), -1);

    EXPECT_EQ(bvh.channelCount, 12);
    EXPECT_EQ(bvh.frameCount, 3);
    EXPECT_EQ(bvh.frameTime, 0.5);
    // 12 channels times 3 frames, all in one array.
    ASSERT_EQ(bvh.values.size(), 36u);
    // Frames count from 0, so this is the second. Index 7 is LeftUpLeg's first channel, 6, plus 1:
    // its Xrotation.
    EXPECT_EQ(bvh.Frame(1)[7], 30.0);
    EXPECT_EQ(bvh.Frame(2)[0], 5.0);
    EXPECT_EQ(bvh.Frame(2)[5], 90.0);
    EXPECT_EQ(bvh.ignoredLines, 0);
}

TEST(BvhReader, AcceptsTheVariationsFoundInTheWild)
{
    const std::string leg = kLegBvh;
    // Rebuilds the file with a carriage return before each line feed, as files written on Windows
    // have it.
    std::string crlf;
    for (char c : leg)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    struct Case {
        const char* what;
        std::string text;
    } cases[] = {
        {"CRLF line ends", crlf},
        {"a byte-order mark", "\xEF\xBB\xBF" + leg},
        {"no final line break", leg.substr(0, leg.size() - 1)},
        {"tabs and blank lines among the frames", LegWithLine(24, "\t0\t33 0 0 0 0 0 0 0 0 0 0\n  \t") + "\n   \n"},
        {"the count joined to its label", LegWithLine(22, "Frames:3")},
        {"the opening brace on the name's line", Replaced(leg, "JOINT LeftUpLeg\n  {", "JOINT LeftUpLeg {")},
        {"channel names in any letter case",
         Replaced(leg, "3 Zrotation Xrotation Yrotation\n    JOINT", "3 ZROTATION xrotation Yrotation\n    JOINT")},
        {"numbers with a plus sign, a leading point and an exponent",
         LegWithLine(25, "+0 33.0 .0 0e0 0 0 0 3E1 0 0 0 -0.0")},
    };
    for (const Case& c : cases) {
        BvhFile bvh;
        BvhError error;
        // Stops the whole test at the first variation refused, as the checks below would index
        // into empty lists.
        ASSERT_TRUE(ParseBvh(c.text, bvh, error)) << c.what << ": " << error.Text();
        EXPECT_EQ(bvh.joints.size(), 4u) << c.what;
        EXPECT_EQ(bvh.joints[1].channels[1], BvhChannel::Xrotation) << c.what;
        EXPECT_EQ(bvh.frameCount, 3) << c.what;
        // These values come from the second and third frames, so they also show that extra blanks
        // or blank lines earlier on haven't shifted the numbers.
        EXPECT_EQ(bvh.Frame(1)[7], 30.0) << c.what;
        EXPECT_EQ(bvh.Frame(2)[0], 5.0) << c.what;
    }

    // A name is the rest of its line.
    BvhFile named = ParseOrFail(Replaced(leg, "JOINT LeftUpLeg", "JOINT Left Up Leg"));
    EXPECT_EQ(named.FindJoint("Left Up Leg"), 1);
}

TEST(BvhReader, LinesAfterTheAnnouncedFramesAreIgnoredAndCounted)
{
    // Some writers announce one frame fewer than they write.
    BvhFile bvh = ParseOrFail(std::string(kLegBvh) + "1 2 3 4 5 6 7 8 9 10 11 12\n\nanything\n");
    EXPECT_EQ(bvh.frameCount, 3);
    EXPECT_EQ(bvh.values.size(), 36u);
    EXPECT_EQ(bvh.ignoredLines, 2);
    EXPECT_EQ(bvh.firstIgnoredLine, 27);
}

// The cases run roughly in the order of the file: header, joints, motion. Messages print a control
// character as `?` and group large numbers with commas, and `nan` and `inf` count as no numbers at
// all.
TEST(BvhReader, MalformedFilesGiveTheirErrorAndLine)
{
    struct Case {
        const char* what;
        std::string text;
        int line;
        const char* message;
    } cases[] = {
        {"empty", "", 1, "the file is empty"},
        {"no HIERARCHY", "ROOT Hips\n", 1, "expected HIERARCHY at the start of the file, found 'ROOT'"},
        {"no ROOT", "HIERARCHY\nJOINT Hips\n", 2, "expected ROOT after HIERARCHY, found 'JOINT'"},
        {"ROOT without a name", LegWithLine(2, "ROOT"), 2, "ROOT without a name"},
        {"missing opening brace", LegWithLine(7, "  OFFSET 1 2 3"), 7,
         "expected { in joint 'LeftUpLeg', found 'OFFSET'"},
        {"missing OFFSET", LegWithLine(8, ""), 9, "expected OFFSET in joint 'LeftUpLeg', found 'CHANNELS'"},
        {"OFFSET not a number", LegWithLine(8, "    OFFSET 3 x 0"), 8,
         "the OFFSET of joint 'LeftUpLeg': 'x' is not a number"},
        {"OFFSET not finite", LegWithLine(8, "    OFFSET 3 nan 0"), 8,
         "the OFFSET of joint 'LeftUpLeg': 'nan' is not a number"},
        {"OFFSET out of range", LegWithLine(8, "    OFFSET 3 1e30 0"), 8,
         "the OFFSET of joint 'LeftUpLeg': '1e30' is out of range"},
        {"seven channels", LegWithLine(9, "    CHANNELS 7 Zrotation"), 9,
         "the CHANNELS of joint 'LeftUpLeg': the count '7' is not a whole number from 0 to 6"},
        {"fewer channel names than announced", LegWithLine(9, "    CHANNELS 4 Zrotation Xrotation Yrotation"), 10,
         "the CHANNELS of joint 'LeftUpLeg': 'JOINT' is not a channel name (4 were announced)"},
        {"a channel twice", LegWithLine(9, "    CHANNELS 3 Zrotation Xrotation Zrotation"), 9,
         "the CHANNELS of joint 'LeftUpLeg': 'Zrotation' appears twice"},
        {"End Site with channels", LegWithLine(16, "        OFFSET 0 -15 0 CHANNELS 1 Xrotation"), 16,
         "the End Site of 'LeftLeg' has CHANNELS; an End Site has none"},
        {"End without Site", LegWithLine(14, "      End"), 14, "expected End Site in joint 'LeftLeg'"},
        {"a stray word in a joint", LegWithLine(14, "      Joint Foot"), 14,
         "expected JOINT, End Site or a closing brace in joint 'LeftLeg', found 'Joint'"},
        {"missing closing brace before MOTION", LegWithLine(20, ""), 21,
         "joint 'Hips' is not closed: a closing brace is missing before MOTION"},
        {"file ends before a joint's channels", LegUpTo(12), 12,
         "the file ends where CHANNELS of joint 'LeftLeg' should be"},
        {"file ends inside a joint", LegUpTo(13), 13,
         "the file ends inside joint 'LeftLeg': a closing brace is missing"},
        {"two joints of one name", LegWithLine(10, "    JOINT LeftUpLeg"), 10,
         "a second joint named 'LeftUpLeg' (the first is on line 6)"},
        {"control character in a name", LegWithLine(10, std::string("    JOINT Left\x01Leg")), 10,
         "JOINT name 'Left?Leg' holds a control character"},
        {"a second ROOT", LegWithLine(21, "ROOT Other"), 21, "a second ROOT: only one skeleton per file is supported"},
        {"no MOTION", LegUpTo(20), 20, "the file ends before MOTION"},
        {"no Frames", LegWithLine(22, "Frame Time: 0.5"), 22, "expected 'Frames:', found 'Frame'"},
        {"Frames not a number", LegWithLine(22, "Frames: three"), 22, "Frames: 'three' is not a whole number"},
        {"no frames", LegWithLine(22, "Frames: 0"), 22, "Frames: 0; a file needs at least one frame"},
        {"absurd frame count", LegWithLine(22, "Frames: 99999999999"), 22,
         "Frames: 99,999,999,999 is more than the limit of 1,000,000"},
        {"zero frame time", LegWithLine(23, "Frame Time: 0"), 23,
         "Frame Time: '0' is not a positive number of seconds"},
        {"something after the frame time", LegWithLine(23, "Frame Time: 0.5 1 2"), 23,
         "unexpected '1' after the frame time"},
        {"too few values", LegWithLine(25, "0 33 0 0 0 0 0 30 0 0 0"), 25,
         "frame 2 has 11 values; the hierarchy has 12 channels"},
        {"too many values", LegWithLine(25, "0 33 0 0 0 0 0 30 0 0 0 0 0"), 25,
         "frame 2 has more than 12 values; the hierarchy has 12 channels"},
        {"a word among the values", LegWithLine(26, "5 30 -2 0 0 ninety 0 0 0 0 0 0"), 26,
         "frame 3: 'ninety' is not a number"},
        {"infinity among the values", LegWithLine(26, "5 30 -2 0 0 inf 0 0 0 0 0 0"), 26,
         "frame 3: 'inf' is not a number"},
        {"truncated motion", LegUpTo(25), 25, "the file ends after 2 of the 3 frames that Frames: announces (on line 21)"},
        {"a hierarchy without channels",
         "HIERARCHY\nROOT A\n{\nOFFSET 0 0 0\nCHANNELS 0\n}\nMOTION\nFrames: 1\nFrame Time: 1\n\n", 7,
         "the hierarchy has no channels, so there is no motion to read"},
    };
    for (const Case& c : cases) {
        BvhFile bvh;
        BvhError error;
        EXPECT_FALSE(ParseBvh(c.text, bvh, error)) << c.what;
        EXPECT_EQ(error.line, c.line) << c.what << ": " << error.message;
        EXPECT_EQ(error.message, c.message) << c.what;
        // A failed parse must leave nothing half read, even when the fault comes late, as in a
        // file cut off after its second frame.
        EXPECT_TRUE(bvh.joints.empty() && bvh.values.empty()) << c.what;
    }
}

TEST(BvhReader, LimitsAreCheckedBeforeAnythingIsAllocated)
{
    BvhLimits limits;
    limits.maxJoints = 3;
    BvhFile bvh;
    BvhError error;
    EXPECT_FALSE(ParseBvh(kLegBvh, bvh, error, limits));
    EXPECT_EQ(error.Text(), "line 14: more than 3 joints");

    // 12 channels a frame: a million frames would need 12 million values.
    limits = BvhLimits();
    limits.maxValues = 1000;
    EXPECT_FALSE(ParseBvh(LegWithLine(22, "Frames: 1000000"), bvh, error, limits));
    EXPECT_EQ(error.Text(), "line 22: 1,000,000 frames of 12 channels are more than the limit of 1,000 values");
    // Capacity shows what size can't: clearing a vector keeps its memory, so 0 here means that no
    // room for values was ever set aside in this object, by this parse or the one before.
    EXPECT_EQ(bvh.values.capacity(), 0u);
}

TEST(BvhReader, ReadsFilesAndReportsThoseItCannot)
{
    ScratchDirectory dir;
    const std::string path = dir.File("leg.bvh");
    // The two pointers bound the text without its terminating zero, so the file holds exactly the
    // characters of the capture.
    WriteAllBytes(path, std::vector<std::uint8_t>(kLegBvh, kLegBvh + std::string(kLegBvh).size()));
    BvhFile bvh;
    BvhError error;
    ASSERT_TRUE(ReadBvhFile(path, bvh, error)) << error.Text();
    EXPECT_EQ(bvh.frameCount, 3);

    EXPECT_FALSE(ReadBvhFile(dir.File("missing.bvh"), bvh, error));
    EXPECT_EQ(error.Text(), "can't open '" + dir.File("missing.bvh") + "'");
    // Only the failure is checked here, not the message.
    EXPECT_FALSE(ReadBvhFile(dir.Path().string(), bvh, error));  // a directory

    BvhLimits small;
    small.maxFileBytes = 100;
    // The same file was read without trouble above, so the smaller limit is the only reason for
    // this failure.
    EXPECT_FALSE(ReadBvhFile(path, bvh, error, small));
    EXPECT_EQ(error.Text(), "'" + path + "' is larger than the limit of 100 bytes");
}
