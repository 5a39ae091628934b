// The frame's construction, creation and destruction, scene membership of
// the model's shapes, and the File and Edit commands on the model as a whole.

#include "app/CMainFrame.h"

#include <cstdio>
#include <filesystem>

#include "app/CommandIds.h"
#include "app/LoggingHost.h"
#include "app/MainFrameFiles.h"
#include "mesh/ModelObjText.h"
#include "platform/ProgramLocation.h"
#include "platform/SaveForUser.h"
#include "platform/TextFormat.h"

// Ties the model's shapes to the scene for the life of the frame, and carries out opening, saving,
// clearing and deleting the model. The model's elements hold the shapes, while the scene and the
// selection only refer to them, so a shape is deselected and unhung before its element releases
// it. PreCreateWindow loads the settings, OnCreate then builds the scene and skeleton, OnIdle runs
// the frame steps, and OnDestroy takes everything down in turn. Import code reports through a
// logging wrapper around the host, whose texts come back here as log lines.
CMainFrame::CMainFrame(FrameHost& frameHost, ProfileStore& profileStore)
    : host(frameHost),
      profile(profileStore),
      loggingHost_(std::make_unique<LoggingHost>(frameHost, [this](const std::string& text) { LogLine(text); })),
      files_(std::make_unique<FileStores>()),
      undo_(std::make_unique<UndoRecorder>(*this))
{
    // The model calls back through ModelOwner. It is a member of this frame, which cannot be
    // copied or moved, so the pointer stays valid as long as the model exists.
    model.owner = this;
    std::error_code error;
    std::filesystem::path current = std::filesystem::current_path(error);
    startupDirectory = current.string() + std::string(1, std::filesystem::path::preferred_separator);
    samplesDirectory = InstalledSamplesDirectory(ProgramDirectory()).string();
}

// OnDestroy resets the scene, so a frame that was already taken down is not taken down again and
// its settings are not saved twice.
CMainFrame::~CMainFrame()
{
    // Shapes hung in the scene belong to the model's elements; take them out
    // before either goes.
    if (scene)
        OnDestroy();
}

void CMainFrame::PreCreateWindow()
{
    LoadSettings();
}

int CMainFrame::OnCreate()
{
    ClearSelectionDisplay();
    Select(nullptr);

    scene = std::make_unique<C3dScene>();
    stage.SetScene(scene.get());
    auto light = std::make_unique<C3dDirLight>(C3dColor{0.8f, 0.8f, 0.8f});
    light->SetPosition(scene.get(), {-2, 2, -5});
    light->SetOrientation(scene.get(), {1, -1, 1}, {0, 1, 0});
    scene->AddLight(std::move(light));
    scene->SetAmbientLight({0.4f, 0.4f, 0.4f});
    SetCameraView(0);

    BuildSkeletonScene();
    model.ApplyPose(model.workPose);

    dragController = std::make_unique<DragController>(this);
    dragController->Create([this] { return GetControlledFrame(); });
    dragController->SelectDevice(controlDevice);

    stage.SetPickHandler([this](C3dFrame* hit, int x, int y) { OnStageClick(hit, x, y); });
    Select(nullptr);
    return 0;
}

// The controller is polled before the tick so that a motion made in this step is already in the
// picture the stage renders. Before OnCreate and after OnDestroy there is no controller, and only
// the stage runs.
bool CMainFrame::OnIdle()
{
    if (dragController)
        dragController->Poll();
    return stage.Tick(1.0);
}

// The settings are saved first, while the controller and the selection still exist. The controller
// goes before the shapes, since its callback reaches into this frame for its target.
void CMainFrame::OnDestroy()
{
    SaveSettings();
    ClearSelectionDisplay();
    dragController.reset();
    Select(nullptr);
    if (scene) {
        model.SetReferenceFrame(scene.get());
        DetachSkeleton();
        DetachModel();
        DetachGenerated();
        // The stage was given a plain pointer to the scene, so it has to let go before the scene
        // is destroyed.
        stage.SetScene(nullptr);
        stage.SetPickHandler(nullptr);
        scene.reset();
        selectedElement = nullptr;
    }
}

// A shape is entered twice, as a child frame and in the scene's list of shapes; UnhangShape undoes
// both. Without a scene or a shape nothing happens.
void CMainFrame::HangShape(C3dShape* shape)
{
    if (!scene || !shape)
        return;
    scene->AddChild(shape);
    scene->AddShape(shape);
}

void CMainFrame::UnhangShape(C3dShape* shape)
{
    if (!shape)
        return;
    // The parent is asked of the shape itself, because joints and bones may hang under other
    // frames than the scene.
    if (C3dFrame* parent = shape->GetParent())
        parent->DeleteChild(shape);
    if (scene)
        scene->RemoveShape(shape);
}

void CMainFrame::AttachModelShape(std::unique_ptr<C3dImportShape> shape)
{
    // A null argument keeps the shape the element already has and only hangs that one.
    if (shape)
        model.importedModel.SetShape(std::move(shape));
    HangShape(model.importedModel.Shape());
    // The index counts faces of the previous shape and means nothing on the new one.
    selectedTriangle = -1;
    Select(model.importedModel.Shape());
}

void CMainFrame::AttachGeneratedShape(std::unique_ptr<C3dImportShape> shape)
{
    if (shape)
        model.generatedModel.SetShape(std::move(shape));
    HangShape(model.generatedModel.Shape());
}

void CMainFrame::AttachGeneratedShape(C3dShape* shape)
{
    // Hangs only the shape the generated model holds at this moment; a null or different pointer
    // is ignored.
    if (shape && shape == model.generatedModel.Shape())
        HangShape(shape);
}

void CMainFrame::AttachPlaneShape(std::unique_ptr<C3dImportShape> shape)
{
    if (shape)
        model.dividingPlane.SetShape(std::move(shape));
    HangShape(model.dividingPlane.Shape());
}

void CMainFrame::DetachElement(BodyElement& element)
{
    C3dShape* shape = element.Shape();
    // The null test matters: with nothing selected, an element without a shape would otherwise
    // count as the selected one.
    if (shape && shape == selectedElement)
        Select(nullptr);
    UnhangShape(shape);
    element.ReleaseShape();
}

void CMainFrame::DetachModel()
{
    DetachElement(model.importedModel);
}

void CMainFrame::DetachGenerated()
{
    DetachElement(model.generatedModel);
}

void CMainFrame::DetachPlane()
{
    DetachElement(model.dividingPlane);
}

void CMainFrame::AttachJointShape(int j)
{
    C3dShape* shape = model.joints[j].Shape();
    // A joint without a parent frame hangs directly in the scene, whereas AttachBoneShape leaves
    // out a bone that has none.
    C3dFrame* parent = model.JointParentFrame(j);
    if (!shape || !scene)
        return;
    (parent ? parent : scene.get())->AddChild(shape);
    scene->AddShape(shape);
}

void CMainFrame::AttachBoneShape(int b)
{
    C3dShape* shape = model.bones[b].Shape();
    C3dFrame* parent = model.BoneParentFrame(b);
    if (!shape || !scene || !parent)
        return;
    parent->AddChild(shape);
    scene->AddShape(shape);
}

void CMainFrame::DetachJoint(int j)
{
    DetachElement(model.joints[j]);
}

void CMainFrame::DetachBone(int b)
{
    DetachElement(model.bones[b]);
}

void CMainFrame::BuildSkeletonScene()
{
    // The reference frame is set before the skeleton is built, and the joints are hung before the
    // bones, whose parent frames come from the joints.
    model.SetReferenceFrame(scene.get());
    model.BuildSkeleton();
    int cursor = -1, parent = 0, j = 0;
    while (model.NextJoint(true, false, cursor, parent, j))
        AttachJointShape(j);
    int b = 0;
    // Both walks share the cursor, so it must go back to -1 for the bones to start from the
    // beginning.
    cursor = -1;
    while (model.NextBone(true, false, cursor, b))
        AttachBoneShape(b);
    AttachPlaneShape(nullptr);
}

void CMainFrame::DetachSkeleton()
{
    // Bones come off before the joints they hang under, the reverse of the order in
    // BuildSkeletonScene.
    for (int b = 0; b < kBoneCount; ++b)
        DetachBone(b);
    int cursor = -1, parent = 0, j = 0;
    while (model.NextJoint(false, false, cursor, parent, j))
        DetachJoint(j);
    DetachPlane();
}

bool CMainFrame::OpenModel(const std::string& path)
{
    WorkStep step(*undo_, UndoStepName(ID_FILE_OPEN));
    if (model.showGenerated) {
        host.ShowMessage("Please exit the Generated Model view before opening a new model.");
        return false;
    }
    // The file is read into a mesh of its own, so that a failed import leaves
    // the current model, its groups and its selection as they were.
    auto shape = std::make_unique<C3dImportShape>();
    auto mesh = std::make_unique<ModelMesh>();
    std::optional<std::string> opened = shape->Load(*mesh, path, *loggingHost_);
    if (!opened) {
        // The reason goes with the message (as its detail) and to the log.
        const std::string& reason = C3dImportShape::LastFailureReason();
        host.ShowDetailedMessage("Unable to load object.", reason);
        if (!reason.empty())
            LogLine("%s", reason.c_str());
        return false;
    }
    // The groups are made from the imported model's mesh, so it must hold the new triangles before
    // CreateSubMeshGroups runs.
    model.importedModel.mesh.Assign(*mesh);
    mesh.reset();
    CreateSubMeshGroups();

    // Noted before DetachModel, which releases the old shape and leaves nothing to compare with.
    bool wasSelected = selectedElement && selectedElement == model.importedModel.Shape();
    if (wasSelected)
        Select(nullptr);
    DetachModel();
    AttachModelShape(std::move(shape));
    // Takes the path Load returned, since the argument is empty when the user is asked for the
    // file.
    host.AddRecentFile(*opened);
    modelPath = *opened;
    modelMirrored = 0;
    LogLine("Opened: %s", opened->c_str());
    if (wasSelected)
        Select(model.importedModel.Shape());
    return true;
}

bool CMainFrame::SaveModelObj(const std::string& path)
{
    const C3dImportShape* shape = model.importedModel.Shape();
    if (!shape) {
        host.ShowMessage("No imported mesh to save.");
        return false;
    }
    // Moves the model received in the view count, as they do for the
    // bindings and the body parts; the model itself is left as it is.
    auto mesh = std::make_unique<ModelMesh>(model.importedModel.mesh);
    // Positions are read from the shape into the copy, relative to the model's scene frame.
    shape->ReadIntoMesh(*mesh, model.sceneFrame, false);
    if (!SaveForUser(*loggingHost_, path, ModelObjText(*mesh), "model"))
        return false;
    LogLine("Saved the model as it stands to '%s'.", path.c_str());
    return true;
}

bool CMainFrame::OpenDocumentFile(const std::string& path)
{
    bool opened = OpenModel(path);
    if (!opened)
        host.RemoveRecentFile(path);
    return opened;
}

void CMainFrame::NewModel()
{
    ClearSelectionDisplay();
    Select(nullptr);
    DetachModel();
    DetachGenerated();
    model.ClearAllBodyParts();
    // The skeleton takes the default pose again when one was read.
    if (LoadSettings() && scene)
        model.ApplyPose(model.workPose);
    // The device in control stays in control, so it is what the Control
    // Device dialog shows and what is saved (the stored one is not).
    if (dragController)
        controlDevice = dragController->CurrentDeviceIndex();
    SetCameraView(0);
}

void CMainFrame::DeleteModel()
{
    // Joints and bones can be selected too, so being a shape is not enough: only the imported and
    // the generated model's own shapes are accepted. With nothing selected the cast gives null and
    // the message appears.
    C3dShape* selected = dynamic_cast<C3dShape*>(selectedElement);
    if (selected && selected == model.importedModel.Shape())
        DetachModel();
    else if (selected && selected == model.generatedModel.Shape())
        DetachGenerated();
    else
        host.ShowMessage("Only a model can be deleted.");
}

void CMainFrame::OnAbout()
{
    host.ShowAbout();
}

void CMainFrame::LogLine(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    Log(FormatLine(format, args));
    va_end(args);
}

void CMainFrame::LogLine(const std::string& text)
{
    // Shorter text passes unchanged; of 300 characters the last 45 are dropped.
    Log(text.substr(0, 255));
}

void CMainFrame::Log(const std::string& text)
{
    // Uses the plain host, not loggingHost_: that one logs status texts through LogLine, which
    // would lead straight back here.
    host.SetStatusText(text);
    log_.WriteLine(text);
}

void CMainFrame::ShowMessage(const std::string& text)
{
    host.ShowMessage(text);
}

bool CMainFrame::AskYesNo(const std::string& text)
{
    return host.AskYesNo(text);
}
