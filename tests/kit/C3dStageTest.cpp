#include <gtest/gtest.h>

#include <memory>

#include "KitExpect.h"
#include "kit/C3dController.h"
#include "kit/C3dStage.h"

namespace {

// A front view (camera at (-100, 0, 0) looking along +x, up +z) of 200 x 100
// pixels over a scene holding two unit spheres on the axis, the far one big.
class StageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        scene.SetCameraPosition({-100, 0, 0});
        scene.SetCameraOrientation({1, 0, 0}, {0, 0, 1});
        stage.SetScene(&scene);
        stage.SetSize(200, 100);
        near.CreateSphere(1.0, 4);
        far.CreateSphere(3.0, 4);
        scene.AddChild(&near);
        scene.AddChild(&far);
        near.SetPosition(&scene, {0, 0, 0});
        far.SetPosition(&scene, {10, 0, 0});
    }

    C3dScene scene;
    C3dStage stage;
    C3dShape near, far;
};

}  // namespace

TEST_F(StageTest, ScreenRightIsSceneYInTheFrontView)
{
    Vec3d origin, direction;
    ASSERT_TRUE(stage.RayThroughPixel(100, 50, origin, direction));
    ExpectNear(origin, {-100, 0, 0});
    ExpectNear(direction, {1, 0, 0});
    ASSERT_TRUE(stage.RayThroughPixel(200, 0, origin, direction));
    // Half the height at unit distance is 0.5; the view is twice as wide as high.
    ExpectNear(direction, {1, 1.0, 0.5});
}

TEST_F(StageTest, PickListsEveryObjectNearestFirst)
{
    C3dTexture hidden;
    hidden.CreateSolid({0, 0, 0});
    hidden.SetDecalTransparency(true);
    near.SetTexture(&hidden);  // hidden shapes are still reported
    auto hits = stage.Pick(100, 50);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].shape, &near);
    EXPECT_EQ(hits[1].shape, &far);
    EXPECT_NEAR(hits[0].distance, 99.0, 0.1);
    EXPECT_NEAR(hits[0].localPoint.x, -1.0, 0.1);  // in the sphere's own coordinates
    EXPECT_TRUE(stage.Pick(0, 0).empty());
}

TEST_F(StageTest, PickFaceAnswersOnlyForTheNearestDrawnObject)
{
    int face = 123;
    Vector3 point{7, 7, 7};
    EXPECT_FALSE(stage.PickFace(&far, 100, 50, face, point));
    EXPECT_EQ(face, 123);
    ASSERT_TRUE(stage.PickFace(&near, 100, 50, face, point));
    EXPECT_GE(face, 0);
    EXPECT_LT(face, near.FaceCount());
    EXPECT_NEAR(Length(Vec3d(point)), 1.0, 0.05);

    // A hidden shape in front is not drawn, so it does not stand in the way.
    C3dTexture hidden;
    hidden.CreateSolid({0, 0, 0});
    hidden.SetDecalTransparency(true);
    near.SetTexture(&hidden);
    ASSERT_TRUE(stage.PickFace(&far, 100, 50, face, point));
    EXPECT_LT(face, far.FaceCount());
    EXPECT_NEAR(point.x, -3.0, 0.1);  // the big sphere's side that faces the camera
}

TEST_F(StageTest, StretchedShapesAreHitWhereTheyAreDrawn)
{
    // A bone-like tube along local z stretched 20 times, lying along scene y.
    C3dShape tube;
    tube.CreateCone({0, 0, 0}, 0.3, true, {0, 0, 1}, 0.3, true, 8);
    scene.AddChild(&tube);
    tube.SetPosition(&scene, {-50, 0, 0});
    tube.SetOrientation(&scene, {0, 1, 0}, {0, 0, 1});
    tube.AddScale(1, 1, 20);
    // 15 units to the right of the axis at distance 50: 15 / 50 / 0.5 * 50 px = 30 px right of the centre.
    auto hits = stage.Pick(100 + 30, 50);
    ASSERT_FALSE(hits.empty());
    EXPECT_EQ(hits[0].shape, &tube);
    EXPECT_NEAR(hits[0].localPoint.z, 0.75, 0.02);
}

TEST_F(StageTest, NearClipHidesWhatIsTooClose)
{
    scene.SetCameraPosition({0.5, 0, 0});  // the near sphere's far side is 0.5 away
    auto hits = stage.Pick(100, 50);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].shape, &far);
}

TEST_F(StageTest, ClickPassesTheNearestObjectOrNone)
{
    C3dFrame* picked = &scene;
    stage.SetPickHandler([&](C3dFrame* hit, int, int) { picked = hit; });
    stage.OnLeftButtonDown(100, 50);
    EXPECT_EQ(picked, &near);
    stage.OnLeftButtonDown(1, 1);
    EXPECT_EQ(picked, nullptr);
}

TEST(C3dController, UnavailableDevicesLeaveTheKeyboardAndPollsMoveTheTarget)
{
    C3dController controller;
    controller.SelectDevice(C3dController::kJoystick);
    EXPECT_EQ(controller.CurrentDeviceIndex(), C3dController::kKeyboard);
    controller.SelectDevice(C3dController::kMouse);
    EXPECT_EQ(controller.CurrentDeviceName(), "Mouse");

    C3dFrame target;
    controller.Create([&] { return &target; });
    C3dInputState move;
    move.translation[0] = 2;
    static_cast<C3dFedInputDevice*>(controller.GetInputDevice())->Feed(move);
    controller.Poll();
    controller.Poll();  // fed motion is delivered once
    ExpectNear(target.GetPosition(nullptr), {2, 0, 0});
}
