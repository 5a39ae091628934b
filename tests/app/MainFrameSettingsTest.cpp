/*
 * Checks what the frame loads at start, what it saves on closing, and what File New resets. The
 * profile and the start-up directory outlive the frame, so a restart is played by resetting the
 * frame and calling Start again. Anything the frame should find at creation, such as a profile
 * entry or default.spz, must therefore be written before that Start. File New reads the stored
 * settings again but leaves the controlling device as it is, and the skeleton moves only if there
 * is a default pose to return to.
 */
#include <fstream>

#include "MainFrameFixture.h"
#include "ScratchFiles.h"
#include "flexmodel/PoseFile.h"

namespace {

// A pose file holding one record named "default" with the root at `root`.
void WriteDefaultPose(const std::string& path, const PoseRecord& base, const Vec3d& root)
{
    // Starts from a complete record taken from a running frame, so only the name and the root
    // differ from a valid pose.
    PoseRecord pose = base;
    pose.SetName("default");
    // Row 8 holds the root. Its x comes out negated in the scene: a root of (1, 2, 3) puts joint 0
    // at (-1, 2, 3).
    pose.boneOrigins[8][0] = root.x;
    pose.boneOrigins[8][1] = root.y;
    pose.boneOrigins[8][2] = root.z;
    std::vector<std::uint8_t> bytes = EncodePoseFile({pose});
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // a frame reads it. Binary mode keeps the bytes from being changed as line ends.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

}  // namespace

TEST_F(MainFrameTest, AnEmptyProfileGivesTheDefaults)
{
    Start();
    EXPECT_EQ(frame->windowRect.left, 50);
    EXPECT_EQ(frame->windowRect.top, 50);
    EXPECT_EQ(frame->windowRect.width, 1024);
    EXPECT_EQ(frame->windowRect.height, 768);
    EXPECT_FALSE(frame->windowRectStored);
    EXPECT_EQ(frame->showSelectionBox, 1);
    EXPECT_EQ(frame->showHitPoint, 1);
    EXPECT_EQ(frame->liveUpdate, 0);
    EXPECT_EQ(frame->model.normalizePoses, 0);
    EXPECT_EQ(frame->model.rigidBones, 0);  // the profile's default replaces the model's initial 1
    EXPECT_EQ(frame->model.importedModel.solid, 0);
    EXPECT_EQ(frame->controlDevice, 0);
    for (int n = 0; n < kMeshNodeCount; ++n)
        EXPECT_EQ(frame->model.activeMeshNodes[n], 1);
}

TEST_F(MainFrameTest, SettingsSurviveARestart)
{
    Start();
    // Each command flips a switch away from its default, so a value that was not saved would show
    // up as the default after the restart.
    frame->OnCommand(ID_VIEW_SELECTION_BOX);
    frame->OnCommand(ID_VIEW_HIT_POINT);
    frame->OnCommand(ID_MODEL_LIVE_UPDATE);
    frame->OnCommand(ID_SKELETON_NORMALIZE_POSES);
    frame->OnCommand(ID_SKELETON_RIGID_BONES);
    frame->OnCommand(ID_MODEL_SOLID);
    frame->controlDevice = 1;
    MeshNodeSwitches nodes{};
    nodes[15] = 1;
    // A value other than 0 and 1 shows that the switches are stored as whole numbers and not
    // reduced to on or off.
    nodes[3] = 7;
    host.meshNodeAnswers.push_back(nodes);
    frame->OnCommand(ID_SKELETON_MESH_NODES);
    // Must be set before OnDestroy, which saves the window's place along with the other settings.
    host.windowRect = {11, 22, 640, 480};
    frame->OnDestroy();
    frame.reset();

    Start();
    EXPECT_EQ(frame->windowRect.left, 11);
    EXPECT_EQ(frame->windowRect.top, 22);
    EXPECT_EQ(frame->windowRect.width, 640);
    EXPECT_EQ(frame->windowRect.height, 480);
    EXPECT_TRUE(frame->windowRectStored);
    EXPECT_EQ(frame->showSelectionBox, 0);
    EXPECT_EQ(frame->showHitPoint, 0);
    EXPECT_EQ(frame->liveUpdate, 1);
    EXPECT_EQ(frame->model.normalizePoses, 1);
    EXPECT_EQ(frame->model.rigidBones, 1);
    EXPECT_EQ(frame->model.importedModel.solid, 1);
    EXPECT_EQ(frame->controlDevice, 1);
    for (int n = 0; n < kMeshNodeCount; ++n)
        EXPECT_EQ(frame->model.activeMeshNodes[n], nodes[n]) << n;
    auto stored = profile.GetProfileBinary("Settings\\Skeleton", "ActiveNodes");
    ASSERT_TRUE(stored);
    // Four bytes per switch, low byte first: 64 bytes hold 16 switches, and node 3 begins at byte
    // 3 * 4 = 12.
    EXPECT_EQ(stored->size(), 64u);
    EXPECT_EQ((*stored)[12], 7);
}

TEST_F(MainFrameTest, ActiveNodesOfTheWrongSizeAreIgnored)
{
    // 60 bytes are 15 switches, one too few. They are all zero, so accepting even part of them
    // would turn nodes off and fail the check below.
    profile.WriteProfileBinary("Settings\\Skeleton", "ActiveNodes", std::vector<std::uint8_t>(60, 0));
    Start();
    for (int n = 0; n < kMeshNodeCount; ++n)
        EXPECT_EQ(frame->model.activeMeshNodes[n], 1);
}

TEST_F(MainFrameTest, TheDefaultPoseIsShownAtStartAndAfterFileNew)
{
    // This first run only supplies a valid pose record to build the file from.
    Start();
    PoseRecord base = frame->model.workPose;
    frame.reset();
    WriteDefaultPose(PathOf("default.spz"), base, {1, 2, 3});
    Start();
    EXPECT_EQ(JointAt(0), (Vector3{-1, 2, 3}));

    // Options changed during the run and not saved revert at File New; the
    // skeleton returns to the default pose.
    frame->OnCommand(ID_MODEL_LIVE_UPDATE);
    frame->model.MoveJoint(0, {5, 5, 5});
    frame->OnCommand(ID_FILE_NEW);
    EXPECT_EQ(frame->liveUpdate, 0);
    EXPECT_EQ(JointAt(0), (Vector3{-1, 2, 3}));
    EXPECT_EQ(frame->currentView, 0);
}

TEST_F(MainFrameTest, AfterFileNewTheDeviceInControlIsShownAndSaved)
{
    Start();
    host.controlDeviceAnswers.push_back(ControlDeviceChoice{0, 1});  // the mouse
    frame->OnCommand(ID_EDIT_CONTROL_DEVICE);
    ASSERT_EQ(frame->dragController->CurrentDeviceIndex(), 1);
    frame->OnCommand(ID_FILE_NEW);  // the stored device is the keyboard

    // No choice, as when the user cancels: the dialog is opened only to record which device it
    // shows.
    host.controlDeviceAnswers.push_back(std::nullopt);
    frame->OnCommand(ID_EDIT_CONTROL_DEVICE);
    ASSERT_EQ(host.controlDeviceShown.size(), 2u);
    EXPECT_EQ(host.controlDeviceShown[1].device, 1);
    EXPECT_EQ(frame->dragController->CurrentDeviceIndex(), 1);
    frame->SaveSettings();
    // The fallback of -1 tells a missing entry from a stored device number.
    EXPECT_EQ(profile.GetProfileInt("Settings", "ControlDevice", -1), 1);
}

TEST_F(MainFrameTest, FileNewClearsTheModelButKeepsTheSkeleton)
{
    Start();
    OpenCube();
    frame->model.bones[2].mesh.vertexCount = 1;  // a body part
    frame->model.MoveJoint(3, {0, 2, 0});
    Vec3d ankle = JointAt(3);
    frame->OnCommand(ID_FILE_NEW);
    EXPECT_EQ(frame->model.importedModel.Shape(), nullptr);
    EXPECT_FALSE(frame->model.bones[2].HasBodyPart());
    EXPECT_EQ(frame->selectedElement, nullptr);
    // No default pose was written in this test, so File New has nothing to return to and the moved
    // ankle stays.
    EXPECT_EQ(JointAt(3), ankle.ToFloat());
}

TEST_F(MainFrameTest, AnInstalledProgramStartsFromTheSamplesDefaultPoseWhenTheStartUpDirectoryHasNone)
{
    Start();
    const PoseRecord base = frame->model.workPose;
    // Taken while there is no pose file, as the expected position for the case that finds neither
    // file.
    const Vector3 builtIn = JointAt(0).ToFloat();
    frame.reset();

    struct Case {
        const char* what;
        bool inStartup;  // root (1, 2, 3)
        bool inSamples;  // root (4, 5, 6)
        Vector3 expectedJoint;
        bool expectFallbackLine;
    };
    const Case cases[] = {
        {"the start-up directory's file wins", true, true, {-1, 2, 3}, false},
        {"the samples' file stands in, and the log says so", false, true, {-4, 5, 6}, true},
        {"neither: the built-in pose, as without samples", false, false, builtIn, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDirectory samples;
        // The start-up directory is shared by the rounds, and a file left from the first would win
        // in the later ones. Removing a file that isn't there does no harm.
        std::filesystem::remove(PathOf("default.spz"));
        // An old log could still hold the fallback line and spoil the check that it is absent.
        std::filesystem::remove(PathOf("vd.log"));
        if (c.inStartup)
            WriteDefaultPose(PathOf("default.spz"), base, {1, 2, 3});
        if (c.inSamples)
            WriteDefaultPose(samples.File("default.spz"), base, {4, 5, 6});
        host.statusLines.clear();

        // Start is not used here because samplesDirectory has to be set between construction and
        // OnCreate, which loads the pose.
        frame = std::make_unique<CMainFrame>(host, profile);
        frame->samplesDirectory = samples.Path().string();
        frame->PreCreateWindow();
        ASSERT_EQ(frame->OnCreate(), 0);
        EXPECT_EQ(JointAt(0), c.expectedJoint);

        const std::string line =
            "No \"default.spz\" in the start-up directory: using the sample " + samples.File("default.spz") + ".";
        const bool shown = std::find(host.statusLines.begin(), host.statusLines.end(), line) != host.statusLines.end();
        EXPECT_EQ(shown, c.expectFallbackLine);
        // The log is read while the frame is still alive, so the line must have reached the file
        // by now and not just when the frame closes.
        std::ifstream log(PathOf("vd.log"));
        const std::string logText((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
        EXPECT_EQ(logText.find(line) != std::string::npos, c.expectFallbackLine) << logText;
        // Ends the frame before the samples directory it points to goes out of scope.
        frame.reset();
    }
}
