// View, skeleton and model commands of the frame, and the model transforms.

#include "app/CMainFrame.h"
#include "app/CommandIds.h"
#include "app/MainFrameFiles.h"

void CMainFrame::OnViewSelectionBox()
{
    showSelectionBox = !showSelectionBox;
    UpdateSelectionDisplay();
}

void CMainFrame::OnViewHitPoint()
{
    showHitPoint = !showHitPoint;
    UpdateSelectionDisplay();
}

void CMainFrame::OnModelSolid()
{
    model.importedModel.SetSolid(!model.importedModel.solid);
}

void CMainFrame::OnLockPosition()
{
    lockPosition = !lockPosition;
}

void CMainFrame::OnLiveUpdate()
{
    liveUpdate = !liveUpdate;
    // While live update was off the generated model may have fallen behind the skeleton; turning
    // it on catches up at once, turning it off does nothing more.
    if (liveUpdate && generatedBehind)
        FollowSkeleton();
}

void CMainFrame::OnControlDevice()
{
    if (!dragController)
        return;
    // Out-of-range settings fall back to 0 before the dialog sees them: a controlTarget of 2 is
    // offered as 0, a controlDevice of 3 as 0, while a controlDevice of 2 stays 2.
    ControlDeviceChoice initial{controlTarget == 1 ? 1 : 0, controlDevice >= 0 && controlDevice <= 2 ? controlDevice : 0};
    std::optional<ControlDeviceChoice> choice = host.AskControlDevice(initial);
    if (!choice)
        return;
    controlTarget = choice->target == 1 ? 1 : 0;
    dragController->SelectDevice(choice->device);
    // The index is read back from the controller instead of taken from the choice, so
    // controlDevice and the log line follow the device it reports as current.
    controlDevice = dragController->CurrentDeviceIndex();
    LogLine("Control is now via: %s", dragController->CurrentDeviceName().c_str());
}

void CMainFrame::OnInputDeviceSetup()
{
    if (dragController && dragController->GetInputDevice())
        dragController->GetInputDevice()->Configure(host);
}

void CMainFrame::OnMeshNodes()
{
    MeshNodeSwitches initial;
    model.GetActiveMeshNodes(initial.data());
    std::optional<MeshNodeSwitches> chosen = host.AskMeshNodes(initial);
    if (!chosen)
        return;
    model.SetActiveMeshNodes(chosen->data());
    model.RepaintSkeleton();
}

void CMainFrame::OnRigidBones()
{
    // The check guards both directions: without a hierarchical skeleton rigid bones can be neither
    // turned on nor off here.
    if (!model.hierarchical) {
        host.ShowMessage("Can't make bones rigid unless skeleton is heirarchical.");
        return;
    }
    model.SetRigidBones(!model.rigidBones);
}

void CMainFrame::OnNormalizePoses()
{
    model.normalizePoses = !model.normalizePoses;
}

void CMainFrame::OnHipsToOrigin()
{
    Select(nullptr);
    model.HipsToOrigin();
}

void CMainFrame::OnRestoreDefaults()
{
    model.RestoreDefaults();
}

void CMainFrame::TransformModel(const std::function<void(BodyElement&)>& change)
{
    BodyElement& imported = model.importedModel;
    if (!imported.Shape())
        return;
    // Noted before anything changes, since the rebuild may replace the shape and the comparison
    // would then fail. The selection is dropped first and put back on whatever Shape() returns
    // afterwards.
    bool wasSelected = selectedElement == imported.Shape();
    if (wasSelected)
        Select(nullptr);
    // The vertices are read as they stand in the scene and changed about the
    // scene's origin.
    change(imported);
    RebuildModelShape();
    if (wasSelected)
        Select(imported.Shape());
}

void CMainFrame::RebuildModelShape()
{
    BodyElement& imported = model.importedModel;
    // The name is copied before the rebuild and given to the rebuilt shape afterwards. The caller
    // must make sure that there is a shape, as this dereferences it at once.
    const std::string name = imported.Shape()->GetName();
    // Out of the scene, but alive until the rebuilt shape has taken over the
    // pictures it wears.
    if (imported.Shape() == selectedElement)
        Select(nullptr);
    UnhangShape(imported.Shape());
    imported.RebuildShape();
    imported.Shape()->SetName(name);
    AttachModelShape(nullptr);
}

void CMainFrame::OnRotateX() { TransformModel(&BodyElement::RotateMeshX); }
void CMainFrame::OnRotateY() { TransformModel(&BodyElement::RotateMeshY); }
void CMainFrame::OnRotateZ() { TransformModel(&BodyElement::RotateMeshZ); }
void CMainFrame::OnFlipX() { FlipModel(&BodyElement::FlipMeshX); }
void CMainFrame::OnFlipY() { FlipModel(&BodyElement::FlipMeshY); }
void CMainFrame::OnFlipZ() { FlipModel(&BodyElement::FlipMeshZ); }

// Two mirrorings cancel: starting from false, FlipX and then FlipY leave modelMirrored false
// again, as the pair amounts to a half turn. Without a shape the flag stays put, because
// TransformModel then changes nothing.
void CMainFrame::FlipModel(void (BodyElement::*flip)())
{
    // Each flip mirrors the model; the fit keeps count so that it knows
    // which way round the character now stands.
    if (model.importedModel.Shape())
        modelMirrored = !modelMirrored;
    TransformModel(flip);
}

void CMainFrame::OnLoadPose()
{
    LoadPose(std::string());
}

void CMainFrame::LoadPose(const std::string& file)
{
    // Lives until the function returns, so one step spans both the reading and the posing.
    WorkStep step(*undo_, UndoStepName(ID_FILE_LOAD_POSE));
    std::string name;
    PoseRecord pose;
    std::optional<std::string> path = files_->poses.ReadPose(*loggingHost_, file, nullptr, name, pose);
    if (!path)
        return;
    model.ApplyPose(pose);
    LogLine("Posed skeleton as '%s' from %s.", name.c_str(), path->c_str());
}

void CMainFrame::OnSavePose()
{
    PoseRecord pose;
    model.CapturePose(pose, 0);
    std::string name;
    std::optional<std::string> path = files_->poses.WritePose(*loggingHost_, std::string(), nullptr, pose, name);
    if (path)
        LogLine("Saved skeleton as '%s' in %s.", name.c_str(), path->c_str());
}

void CMainFrame::OnLoadBones()
{
    double lengths[kBoneCount];
    std::optional<std::string> path = files_->boneLengths.ReadBoneLengths(*loggingHost_, std::string(), lengths);
    if (!path)
        return;
    // Order matters: the pose is captured under the old lengths, then the lengths change, then the
    // same pose is applied again, so that the skeleton keeps its stance with the new bones.
    model.CapturePose(model.bonePose, 0);
    model.SetBoneLengths(lengths);
    model.ApplyPose(model.bonePose);
    LogLine("Bones loaded from '%s'.", path->c_str());
}

void CMainFrame::OnSaveBones()
{
    double lengths[kBoneCount];
    model.GetBoneLengths(lengths);
    std::optional<std::string> path = files_->boneLengths.WriteBoneLengths(*loggingHost_, std::string(), lengths);
    if (path)
        LogLine("Bones saved to '%s'.", path->c_str());
}
