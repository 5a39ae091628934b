// Dragging joints and bones of a poseable model: with Live Update the
// generated model follows the skeleton at every motion step, without it
// once the device stops.

#include <vector>

#include "ModelFrameFixture.h"

using namespace meshfixtures;

namespace {

C3dInputState Motion(double horizontal, double vertical, double turn)
{
    C3dInputState state;
    state.translation[0] = horizontal;
    state.translation[1] = vertical;
    state.rotation[1] = turn;
    return state;
}

}  // namespace

class MainFrameLiveUpdate : public ModelFrameTest {
protected:
    void SetUp() override
    {
        ModelFrameTest::SetUp();
        Start();
        // A box round the left calf, bound to it and made poseable.
        BoxOptions box;
        box.centre = ((JointAt(2) + JointAt(3)) * 0.5).ToFloat();
        box.halfSize = 2;
        ShowMesh(*MakeBox(box));
        frame->model.bones[2].boundTriangles = Range(0, 12);
        ASSERT_TRUE(frame->MakePoseable());
        frame->model.CapturePose(start, 0);
    }

    std::vector<Vector3> Generated() const
    {
        const C3dShape* shape = frame->model.generatedModel.Shape();
        return shape ? shape->Vertices() : std::vector<Vector3>{};
    }

    // Whether the generated model stands as the skeleton's present pose makes it.
    bool FollowsTheSkeleton()
    {
        const std::vector<Vector3> shown = Generated();
        frame->model.UpdateGeneratedModel();
        return Generated() == shown;
    }

    void SetLiveUpdate(bool on)
    {
        if ((frame->liveUpdate != 0) != on)
            frame->OnCommand(ID_MODEL_LIVE_UPDATE);
        ASSERT_EQ(frame->UpdateCommand(ID_MODEL_LIVE_UPDATE).checked, on);
    }

    // One poll of the device in control (the keyboard), fed with a motion.
    void Poll(const C3dInputState& motion = {})
    {
        static_cast<C3dFedInputDevice*>(frame->dragController->GetInputDevice())->Feed(motion);
        frame->OnIdle();
    }

    PoseRecord start;
};

TEST_F(MainFrameLiveUpdate, TheGeneratedModelFollowsEachStepOrTheEndOfTheDrag)
{
    struct Case {
        const char* name;
        C3dFrame* target;
        C3dInputState motion;
    };
    const Case cases[] = {
        {"the root joint moved", frame->model.joints[0].Shape(), Motion(3, 0, 0)},
        {"the ankle moved", frame->model.joints[3].Shape(), Motion(2, 1, 0)},
        {"the calf rolled", frame->model.bones[2].Shape(), Motion(0, 0, 5)},
    };
    for (bool live : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << (live ? ", live" : ", not live"));
            frame->model.ApplyPose(start);
            SetLiveUpdate(live);
            frame->Select(c.target);
            const std::vector<Vector3> before = Generated();
            const C3dShape* shape = frame->model.generatedModel.Shape();

            Poll(c.motion);
            if (live) {
                EXPECT_NE(Generated(), before);
            } else {
                // Left as it was, not even rebuilt, until the drag ends.
                EXPECT_EQ(frame->model.generatedModel.Shape(), shape);
                EXPECT_EQ(Generated(), before);
            }
            Poll(c.motion);
            if (live) {
                EXPECT_TRUE(FollowsTheSkeleton());
            }
            Poll();  // the device stops
            EXPECT_NE(Generated(), before);
            EXPECT_TRUE(FollowsTheSkeleton());
        }
    }
}

TEST_F(MainFrameLiveUpdate, AMovedSkeletonCarriesTheGeneratedModelAlong)
{
    const std::vector<Vector3> before = Generated();
    frame->Select(frame->model.joints[0].Shape());
    Poll(Motion(3, 0, 0));  // screen right is +y in the front view
    Poll();
    const std::vector<Vector3> after = Generated();
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t v = 0; v < after.size(); ++v)
        EXPECT_LT(Length(Vec3d(after[v]) - (Vec3d(before[v]) + Vec3d(0, 3, 0))), 1e-3) << v;
}

TEST_F(MainFrameLiveUpdate, TickingLiveUpdateCatchesUpAtOnce)
{
    SetLiveUpdate(false);
    frame->Select(frame->model.joints[3].Shape());
    frame->OnMotion(Motion(2, 1, 0), frame->GetControlledFrame());
    EXPECT_FALSE(FollowsTheSkeleton());
    frame->model.ApplyPose(start);

    frame->OnMotion(Motion(2, 1, 0), frame->GetControlledFrame());
    SetLiveUpdate(true);
    EXPECT_TRUE(FollowsTheSkeleton());
}
