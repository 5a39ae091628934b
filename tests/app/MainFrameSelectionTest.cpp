#include <cstdio>

#include "MainFrameFixture.h"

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
