/*
 * Feeds device movements to a running frame and checks where joints, model and camera end up. The
 * axis test calls MapInputToView directly; the others go through OnMotion or, for the controller,
 * through the input device and OnIdle. Start comes first in each test, because the later steps
 * need its frame. What a movement acts on depends on the current selection or on the control
 * target.
 */
#include "MainFrameFixture.h"

TEST_F(MainFrameTest, DeviceAxesFollowTheCameraView)
{
    Start();
    // In each row depth is the cross product right x up: for view 4, (0, 1, 0) x (1, 0, 0) = (0,
    // 0, -1). A new row has to keep this, or it would describe a mirrored mapping.
    struct Case {
        int view;
        Vec3d right, up, depth;
    } cases[] = {
        {0, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
        {1, {0, -1, 0}, {0, 0, 1}, {-1, 0, 0}},
        {4, {0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
        {5, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        frame->SetCameraView(c.view);
        Vec3d t, r;
        frame->MapInputToView(Move(1, 0, 0), t, r);
        EXPECT_EQ(t, c.right) << c.view;
        frame->MapInputToView(Move(0, 1, 0), t, r);
        EXPECT_EQ(t, c.up) << c.view;
        frame->MapInputToView(Move(0, 0, 1), t, r);
        EXPECT_EQ(t, c.depth) << c.view;
    }
}

TEST_F(MainFrameTest, RigidDragKeepsTheJointOnItsBone)
{
    Start();
    frame->OnCommand(ID_SKELETON_RIGID_BONES);
    ASSERT_EQ(frame->model.rigidBones, 1);
    double calf = frame->model.bones[2].length;
    frame->Select(frame->model.joints[3].Shape());  // left ankle
    frame->OnMotion(Move(4, 2, 1), frame->GetControlledFrame());
    EXPECT_NEAR(Length(Vec3d(JointAt(3)) - Vec3d(JointAt(2))), calf, 1e-4);
    EXPECT_NEAR(frame->model.bones[2].length, calf, 1e-4);

    // The root joint moves the whole skeleton.
    Vec3d toes = JointAt(4);
    frame->Select(frame->model.joints[0].Shape());
    // Device depth is +x in view 0, so a z input of 3 must show up as 3 in the toes' x.
    frame->OnMotion(Move(0, 0, 3), frame->GetControlledFrame());
    EXPECT_NEAR(JointAt(4).x, toes.x + 3, 1e-4);
}

TEST_F(MainFrameTest, LockPositionHoldsTheModelButNotTheSkeleton)
{
    Start();
    OpenCube();
    frame->OnCommand(ID_MODEL_LOCK_POSITION);
    frame->OnMotion(Move(5, 0, 0), frame->GetControlledFrame());
    EXPECT_EQ(frame->model.importedModel.Shape()->GetPosition(frame->scene.get()), (Vector3{0, 0, 0}));

    frame->Select(frame->model.joints[9].Shape());
    Vec3d before = JointAt(9);
    frame->OnMotion(Move(0, 1, 0), frame->GetControlledFrame());
    EXPECT_NE(JointAt(9), before.ToFloat());

    frame->OnCommand(ID_MODEL_LOCK_POSITION);
    frame->Select(frame->model.importedModel.Shape());
    // Device right is +y in view 0, hence (0, 5, 0). A result of 10 would mean that the locked
    // move had been saved up.
    frame->OnMotion(Move(5, 0, 0), frame->GetControlledFrame());
    EXPECT_EQ(frame->model.importedModel.Shape()->GetPosition(frame->scene.get()), (Vector3{0, 5, 0}));
}

TEST_F(MainFrameTest, TheControllerMovesTheCameraWhenAsked)
{
    Start();
    host.controlDeviceAnswers.push_back(ControlDeviceChoice{1, 2});  // camera, joystick (absent)
    frame->OnCommand(ID_EDIT_CONTROL_DEVICE);
    EXPECT_EQ(frame->controlTarget, 1);
    EXPECT_EQ(frame->controlDevice, 0);
    EXPECT_EQ(host.LastStatus(), "Control is now via: Keyboard");
    auto* keyboard = static_cast<C3dFedInputDevice*>(frame->dragController->GetInputDevice());
    keyboard->Feed(Move(0, 0, 10));
    frame->OnIdle();
    EXPECT_EQ(frame->scene->Camera().GetPosition(frame->scene.get()), (Vector3{-90, 0, 0}));

    frame->OnCommand(ID_EDIT_INPUT_DEVICE_SETUP);
    EXPECT_EQ(host.messages, std::vector<std::string>{"The device is not configurable"});
}
