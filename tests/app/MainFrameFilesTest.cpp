/*
 * Sends file and skeleton commands to a created main frame and checks the poses, bone lengths and
 * status lines that result. File and pose names are queued on the scripted host before a command
 * runs, standing in for the user's replies. Each test starts its own frame, so changes to the
 * skeleton don't carry over.
 */
#include <algorithm>
#include <set>
#include <fstream>

#include "MainFrameFixture.h"
#include "skeleton/BoneLengthFile.h"

TEST_F(MainFrameTest, SaveAndLoadPoseThroughTheCommands)
{
    Start();
    frame->model.MoveJoint(3, {0, 3, 0});
    Vec3d ankle = JointAt(3);
    host.poseNameAnswers.push_back("bent knee");
    host.saveFileAnswers.push_back(PathOf("poses.spz"));
    frame->OnCommand(ID_FILE_SAVE_POSE);
    EXPECT_EQ(host.LastStatus(), "Saved skeleton as 'bent knee' in " + PathOf("poses.spz") + ".");

    // Moves the ankle away from the saved place. Without the distance check that follows, a load
    // that did nothing would pass.
    frame->model.ApplyPose(frame->model.workPose);
    ASSERT_GT(Length(Vec3d(JointAt(3)) - ankle), 0.5);
    host.openFileAnswers.push_back(PathOf("poses.spz"));
    frame->OnCommand(ID_FILE_LOAD_POSE);
    EXPECT_EQ(host.LastStatus(), "Posed skeleton as 'bent knee' from " + PathOf("poses.spz") + ".");
    EXPECT_NEAR(Length(Vec3d(JointAt(3)) - ankle), 0.0, 1e-3);
    // The dialogs' prompts reach the status line and the log.
    EXPECT_NE(std::find(host.statusLines.begin(), host.statusLines.end(),
                        "Enter a file name to load pose information from..."),
              host.statusLines.end());
}

TEST_F(MainFrameTest, LoadBonesFollowsNormalizePoses)
{
    Start();
    double lengths[kBoneCount];
    // Half as long again as the defaults, so lengths taken from the file can't be mistaken for
    // default ones.
    for (int b = 0; b < kBoneCount; ++b)
        lengths[b] = DefaultBoneLength(b) * 1.5;
    BoneLengthFileStore store;
    host.saveFileAnswers.push_back(PathOf("long.bnz"));
    ASSERT_TRUE(store.WriteBoneLengths(host, std::string(), lengths));

    double before[kBoneCount];
    frame->model.GetBoneLengths(before);
    host.openFileAnswers.push_back(PathOf("long.bnz"));
    frame->OnCommand(ID_FILE_LOAD_BONES);
    EXPECT_EQ(host.LastStatus(), "Bones loaded from '" + PathOf("long.bnz") + "'.");
    // Before the poses are normalized the file's lengths are not taken over: bones in this set are
    // expected at their default length, the others at the length they had before the load.
    const std::set<int> tips = {3, 7, 13, 15, 19, 21, 22, 23, 24, 27, 29, 32, 34, 36};
    for (int b = 0; b < kBoneCount; ++b) {
        double expected = tips.count(b) ? DefaultBoneLength(b) : before[b];
        EXPECT_NEAR(frame->model.bones[b].length, expected, 1e-4) << b;
    }

    // With normalized poses the same file now sets each bone's length.
    frame->OnCommand(ID_SKELETON_NORMALIZE_POSES);
    host.openFileAnswers.push_back(PathOf("long.bnz"));
    frame->OnCommand(ID_FILE_LOAD_BONES);
    for (int b = 0; b < kBoneCount; ++b)
        EXPECT_NEAR(frame->model.bones[b].length, lengths[b], 1e-4) << b;

    host.saveFileAnswers.push_back(PathOf("saved.bnz"));
    frame->OnCommand(ID_FILE_SAVE_BONES);
    EXPECT_EQ(host.LastStatus(), "Bones saved to '" + PathOf("saved.bnz") + "'.");
}

TEST_F(MainFrameTest, RestoreDefaultsAndHipsToOrigin)
{
    Start();
    frame->OnCommand(ID_SKELETON_NORMALIZE_POSES);
    frame->model.MoveJoint(2, {0, 0, -5});
    frame->OnCommand(ID_SKELETON_RESTORE_DEFAULTS);
    for (int b = 0; b < kBoneCount; ++b)
        EXPECT_NEAR(frame->model.bones[b].length, DefaultBoneLength(b), 1e-4) << b;

    // A joint is selected so that the command's clearing of the selection shows.
    frame->Select(frame->model.joints[5].Shape());
    frame->model.MoveJoint(0, {4, 4, 4});
    frame->OnCommand(ID_SKELETON_HIPS_TO_ORIGIN);
    EXPECT_EQ(frame->selectedElement, nullptr);
    EXPECT_NEAR(Length(Vec3d(JointAt(0))), 0.0, 1e-5);
}
