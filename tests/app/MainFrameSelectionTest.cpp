#include <cstdio>

#include "ModelFrameFixture.h"

using namespace meshfixtures;

TEST_F(MainFrameTest, ClicksThroughAWireframeModelReachTheJointsInside)
{
    Start();
    OpenCube();  // the cube encloses the hip anchor (joint 0)
    ASSERT_EQ(frame->model.importedModel.solid, 0);
    ClickAt(JointAt(0));
    EXPECT_EQ(frame->selectedElement, frame->model.joints[0].Shape());
    EXPECT_EQ(host.LastStatus(), "Selected: hip anchor");
    EXPECT_EQ(frame->model.importedModel.mesh.tempGroup.Count(), 0);
}

TEST_F(MainFrameTest, ClicksOnASolidModelToggleTheTriangle)
{
    Start();
    OpenCube();
    frame->OnCommand(ID_MODEL_SOLID);
    // Aimed off the (hidden) dividing plane, which lies in the y = 0 layer.
    const Vec3d aim(0, 2, 3);
    ClickAt(aim);
    C3dShape* model = frame->model.importedModel.Shape();
    EXPECT_EQ(frame->selectedElement, model);
    int t = frame->selectedTriangle;
    ASSERT_GE(t, 0);
    EXPECT_TRUE(frame->model.importedModel.mesh.tempGroup.Test(t));
    EXPECT_EQ(frame->model.importedModel.mesh.tempGroup.Count(), 1);
    char expected[256];
    std::snprintf(expected, sizeof expected, "Selected: %s (%d @ %3.1f,%3.1f,%3.1f)", model->GetName().c_str(), t,
                  frame->hitPoint.x, frame->hitPoint.y, frame->hitPoint.z);
    EXPECT_EQ(host.LastStatus(), expected);
    EXPECT_NEAR(frame->hitPoint.x, -10.0, 1e-4);  // the face of the cube that looks at the camera

    // Another point of the same triangle: the first click's hit marker now
    // stands on the first point, and a click on it would deselect.
    ClickAt(aim + Vec3d(0, 0.5, 0.5));
    EXPECT_EQ(frame->selectedElement, model);
    EXPECT_EQ(frame->selectedTriangle, t);
    EXPECT_EQ(frame->model.importedModel.mesh.tempGroup.Count(), 0);
}

TEST_F(MainFrameTest, EmptySpaceAndTheSelectionBoxDeselect)
{
    Start();
    frame->Select(frame->model.joints[9].Shape());
    ASSERT_NE(frame->selectionBoxVisual, nullptr);
    frame->OnStageClick(frame->selectionBoxVisual.get(), 0, 0);
    EXPECT_EQ(frame->selectedElement, nullptr);
    EXPECT_EQ(host.LastStatus(), "No selection");
    EXPECT_EQ(frame->selectionBoxVisual, nullptr);

    frame->Select(frame->model.joints[9].Shape());
    frame->stage.OnLeftButtonDown(0, 0);
    EXPECT_EQ(frame->selectedElement, nullptr);
}

TEST_F(MainFrameTest, TheSelectionBoxEnclosesAStretchedBone)
{
    Start();
    Bone& thigh = frame->model.bones[1];
    frame->Select(thigh.Shape());
    ASSERT_NE(frame->selectionBoxVisual, nullptr);
    Vector3 low, high;
    ASSERT_TRUE(frame->selectionBoxVisual->GetBox(low, high));
    // The box's extent in the scene along the bone covers the whole bone.
    C3dTransform toWorld = frame->selectionBoxVisual->LocalToWorld();
    double reach = Length(toWorld.ApplyToPoint(Vec3d(0, 0, high.z)) - toWorld.ApplyToPoint(Vec3d(0, 0, low.z)));
    EXPECT_NEAR(reach, thigh.length + 0.3, 0.01);
    EXPECT_EQ(frame->selectedBone, 1);
}

TEST_F(MainFrameTest, HiddenJointsAreSeenThrough)
{
    Start();
    MeshNodeSwitches legsOnly{};
    legsOnly[13] = legsOnly[14] = 1;
    host.meshNodeAnswers.push_back(legsOnly);
    frame->OnCommand(ID_SKELETON_MESH_NODES);
    ASSERT_EQ(frame->model.joints[28].enabled, 0);  // top of head
    ClickAt(JointAt(28));
    EXPECT_EQ(frame->selectedElement, nullptr);
}

TEST_F(MainFrameTest, NextAndPreviousBoneStepThroughActiveBones)
{
    Start();
    frame->OnCommand(ID_SKELETON_NEXT_BONE);
    EXPECT_EQ(host.messages, std::vector<std::string>{"Please select a bone first."});

    frame->Select(frame->model.bones[36].Shape());
    frame->OnCommand(ID_SKELETON_NEXT_BONE);
    EXPECT_EQ(frame->selectedElement, frame->model.bones[0].Shape());
    EXPECT_EQ(host.LastStatus(), "Selected: left pelvis");
    frame->OnCommand(ID_SKELETON_PREVIOUS_BONE);
    frame->OnCommand(ID_SKELETON_PREVIOUS_BONE);
    EXPECT_EQ(frame->selectedBone, 34);  // 35, the staff anchor, is a blue connector

    // With only the head node the two head bones alternate; one bone alone reselects itself.
    MeshNodeSwitches head{};
    head[15] = 1;
    host.meshNodeAnswers.push_back(head);
    frame->OnCommand(ID_SKELETON_MESH_NODES);
    frame->Select(frame->model.bones[27].Shape());
    frame->OnCommand(ID_SKELETON_NEXT_BONE);
    EXPECT_EQ(frame->selectedBone, 26);
    frame->model.bones[27].SetAccent(1);
    frame->OnCommand(ID_SKELETON_NEXT_BONE);
    EXPECT_EQ(frame->selectedBone, 26);
}

// After Make Poseable the hidden generated model lies on the imported one,
// and the hidden dividing plane crosses it along y = 0: neither may take a
// click meant for the imported model, whose own triangle under the pointer
// is picked and toggled (never the one picked before).
TEST_F(ModelFrameTest, ClicksPickTheImportedTriangleUnderThePointerThroughHiddenShapes)
{
    Start();
    BoxOptions options;
    options.halfSize = 10;
    ShowMesh(*MakeBox(options));
    frame->model.importedModel.SetSolid(1);
    auto clickAndExpect = [&](const Vec3d& aim) {
        SCOPED_TRACE(testing::Message() << "aim " << aim.x << ", " << aim.y << ", " << aim.z);
        C3dShape* model = frame->model.importedModel.Shape();
        int x = 0, y = 0;
        PixelOf(aim, x, y);
        // The model's own face under the pixel, and where the ray meets it.
        Vec3d origin, direction;
        ASSERT_TRUE(frame->stage.RayThroughPixel(x, y, origin, direction));
        const C3dTransform toLocal = model->LocalToWorld().Inverse();
        origin = toLocal.ApplyToPoint(origin);
        direction = toLocal.ApplyToVector(direction);
        int face = -1;
        double t = 0;
        ASSERT_TRUE(IntersectShape(*model, origin, direction, face, t));
        TriangleSet expected = Mesh().tempGroup;
        if (expected.Test(face))
            expected.ClearRange(face, 1);
        else
            expected.SetRange(face, 1);

        frame->stage.OnLeftButtonDown(x, y);
        EXPECT_EQ(frame->selectedElement, model);
        EXPECT_EQ(frame->selectedTriangle, face);
        EXPECT_LT(Length(Vec3d(frame->hitPoint) - (origin + direction * t)), 1e-3);
        EXPECT_EQ(Members(Mesh().tempGroup), Members(expected));
    };
    clickAndExpect({-10, -6, 6});  // nothing hidden in the way yet

    frame->model.bones[2].boundTriangles = Range(0, 12);
    ASSERT_TRUE(frame->MakePoseable());
    ASSERT_NE(frame->model.generatedModel.Shape(), nullptr);
    ASSERT_EQ(frame->model.generatedModel.enabled, 0);
    // A hair behind the generated model: the hidden one is the nearer hit everywhere.
    frame->model.importedModel.Shape()->SetPosition(frame->scene.get(), {0.01f, 0, 0});
    for (const Vec3d& aim : {Vec3d(-10, 2, 3), Vec3d(-10, 0, 3), Vec3d(-10, -5, -2), Vec3d(-10, 0, -6),
                             Vec3d(-10, 7, -7), Vec3d(-10, -6, 6)})
        clickAndExpect(aim);

    // In the Generated Model view the imported model is the hidden one, here
    // a hair in front: the click goes to the generated model.
    frame->OnCommand(ID_VIEW_GENERATED_MODEL);
    frame->model.importedModel.Shape()->SetPosition(frame->scene.get(), {-0.01f, 0, 0});
    const std::vector<int> selected = Members(Mesh().tempGroup);
    ClickAt({-10, 2, 3});
    EXPECT_EQ(frame->selectedElement, frame->model.generatedModel.Shape());
    EXPECT_EQ(Members(Mesh().tempGroup), selected);
}

TEST_F(MainFrameTest, TheHitMarkerShowsOnlyAPointPickedOnTheSelection)
{
    Start();
    ASSERT_TRUE(frame->UpdateCommand(ID_VIEW_HIT_POINT).checked);
    const Bone& thigh = frame->model.bones[1];
    ClickAt((JointAt(thigh.startJoint->index) + JointAt(thigh.endJoint->index)) * 0.5);
    ASSERT_EQ(frame->selectedElement, thigh.Shape());
    EXPECT_NE(frame->hitPointVisual, nullptr);

    // Bones stepped to by command were not picked anywhere, not even the
    // one picked before.
    frame->OnCommand(ID_SKELETON_NEXT_BONE);
    EXPECT_EQ(frame->selectedBone, 2);
    EXPECT_EQ(frame->hitPointVisual, nullptr);
    frame->OnCommand(ID_SKELETON_PREVIOUS_BONE);
    EXPECT_EQ(frame->selectedElement, thigh.Shape());
    EXPECT_EQ(frame->hitPointVisual, nullptr);
    frame->OnCommand(ID_VIEW_HIT_POINT);
    frame->OnCommand(ID_VIEW_HIT_POINT);
    EXPECT_EQ(frame->hitPointVisual, nullptr);
}
