#pragma once
// The main frame: owns the view, the scene, the drag controller, the selection
// and the one model of the run, and carries out every menu command. It never
// opens a window itself; everything the user sees or answers goes through a
// FrameHost, and settings through a ProfileStore.
//
// The model is held by value (several megabytes): create frames on the heap.

#include <functional>
#include <memory>
#include <string>

#include "app/CommandTable.h"
#include "app/DragController.h"
#include "app/LogFile.h"
#include "app/UndoRecorder.h"
#include "kit/C3dStage.h"
#include "platform/FrameHost.h"
#include "platform/ProfileStore.h"
#include "rigging/AxisTurn.h"
#include "skeleton/SkeletonModel.h"

class CMainFrame : public ModelOwner {
public:
    CMainFrame(FrameHost& host, ProfileStore& profile);
    ~CMainFrame() override;
    CMainFrame(const CMainFrame&) = delete;
    CMainFrame& operator=(const CMainFrame&) = delete;

    // Life cycle: settings before the window exists, then the scene.
    void PreCreateWindow();
    int OnCreate();
    // One idle step: the controller moves its target and the stage renders.
    bool OnIdle();
    void OnDestroy();

    // The command map.
    void OnCommand(int id);
    CommandState UpdateCommand(int id) const;

    // File and Edit commands.
    bool OpenModel(const std::string& path);  // empty: ask for the file
    bool OpenDocumentFile(const std::string& path);
    // Writes the imported model as it stands in the scene as Wavefront OBJ.
    bool SaveModelObj(const std::string& path);
    void NewModel();
    void DeleteModel();
    void OnAbout();

    // Settings (profile sections "Settings", "Settings\Window", ...).
    // True when the default pose was read from "default.spz".
    bool LoadSettings();
    void SaveSettings();

    // Status line and log: printf rules, cut at 255 characters.
    void LogLine(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // A file looked up by name in the start-up directory ("default.spz",
    // "mocap.spz"): the start-up directory's own, or when only the installed
    // samples have it, theirs, and the log says so (platform/StartupFile.h).
    std::string StartupFilePath(const std::string& name);

    // Scene membership.
    void AttachModelShape(std::unique_ptr<C3dImportShape> shape);
    void AttachGeneratedShape(std::unique_ptr<C3dImportShape> shape);
    void AttachPlaneShape(std::unique_ptr<C3dImportShape> shape);
    void DetachModel();
    void DetachPlane();
    void AttachJointShape(int j);
    void AttachBoneShape(int b);
    void DetachJoint(int j);
    void DetachBone(int b);
    void BuildSkeletonScene();
    void DetachSkeleton();

    // Viewport interaction.
    void SetCameraView(int view);
    void Select(C3dFrame* shape);
    void ClearSelectionDisplay();
    void UpdateSelectionDisplay();
    // Paints the selection again as it stands, after its shapes were
    // repainted or rebuilt (an undo), without a status line.
    void ReshowSelection();
    void OnStageClick(C3dFrame* hit, int x, int y);
    C3dFrame* GetControlledFrame();
    void MapInputToView(const C3dInputState& state, Vec3d& translation, Vec3d& rotation) const;
    // One motion step of the device in control. A dragged joint or bone
    // takes the generated model along at once with Live Update, otherwise
    // when the device stops (OnMotionEnd).
    void OnMotion(const C3dInputState& state, C3dFrame* target);
    void OnMotionEnd();
    // The temporary triangle group becomes a copy of the set and is shown.
    void SetTempGroup(const TriangleSet& set);

    // ModelOwner: what the model asks of its frame.
    void LogLine(const std::string& text) override;
    void ShowMessage(const std::string& text) override;
    bool AskYesNo(const std::string& text) override;
    void DetachGenerated() override;
    void AttachGeneratedShape(C3dShape* shape) override;

    // Command handlers.
    void OnFileNew() { NewModel(); }
    void OnFileOpen() { OpenModel(std::string()); }
    void OnEditCut() { DeleteModel(); }
    // Edit > Undo and Redo: the menu names the step they take.
    void OnEditUndo();
    void OnEditRedo();
    CommandState UpdateUndo() const;
    CommandState UpdateRedo() const;
    // The undo steps of the run: work done outside the command map (a
    // dropped file, a batch pipeline's own sequences) opens a WorkStep here.
    UndoRecorder& UndoSteps() { return *undo_; }
    void OnLoadPose();
    // Load Pose from this file (empty: ask for one).
    void LoadPose(const std::string& file);
    void OnSavePose();
    void OnLoadBones();
    void OnSaveBones();
    void OnControlDevice();
    void OnInputDeviceSetup();
    void OnViewSelectionBox();
    void OnViewHitPoint();
    void OnMeshNodes();
    void OnRigidBones();
    void OnNormalizePoses();
    void OnPreviousBone();
    void OnNextBone();
    void OnHipsToOrigin();
    void OnRestoreDefaults();
    void OnModelSolid();
    void OnLiveUpdate();
    void OnLockPosition();
    void OnRotateX();
    void OnRotateY();
    void OnRotateZ();
    void OnFlipX();
    void OnFlipY();
    void OnFlipZ();
    void OnCameraFront() { SetCameraView(0); }
    void OnCameraRear() { SetCameraView(1); }
    void OnCameraLeft() { SetCameraView(3); }
    void OnCameraRight() { SetCameraView(2); }
    void OnCameraTop() { SetCameraView(4); }
    void OnCameraBottom() { SetCameraView(5); }

    // Free camera moves. The centre the camera turns around: the selected
    // shape's, or else the middle of everything shown.
    Vec3d ViewCentre() const;
    // The world box of the model and skeleton as shown; false when nothing is.
    bool ShownBounds(Vec3d& low, Vec3d& high) const;
    void OrbitView(const Vec3d& centre, double yawDegrees, double pitchDegrees);
    // Camera distance to the centre times factor.
    void ZoomView(const Vec3d& centre, double factor);
    void OnFrameAll();

    // Update handlers.
    CommandState UpdateSelectionBox() const { return {true, showSelectionBox != 0}; }
    CommandState UpdateHitPoint() const { return {true, showHitPoint != 0}; }
    CommandState UpdateRigidBones() const { return {true, model.rigidBones != 0}; }
    CommandState UpdateNormalizePoses() const { return {true, model.normalizePoses != 0}; }
    CommandState UpdateSolid() const { return {true, model.importedModel.solid != 0}; }
    CommandState UpdateLiveUpdate() const { return {true, liveUpdate != 0}; }
    CommandState UpdateLockPosition() const { return {true, lockPosition != 0}; }
    CommandState UpdateControlDevice() const { return {dragController != nullptr, false}; }

    // ---- Triangle groups, bone bindings and body parts ----
    // Stores a copy of the set as a named group, asking for the name. False
    // when there is no room, the user refuses to overwrite a group of that
    // name, or the group cannot be made; a cancelled name entry stores
    // nothing and answers true.
    bool SaveGroup(const TriangleSet& set);
    // Offers groups for the closed pieces of the imported mesh's groups.
    void CreateSubMeshGroups();
    // Checks the bindings and generates the body parts; true when they were
    // generated. On failure the problem triangles become the selection.
    // inBuiltPose: around the bones as they stood when the parts were last
    // made (the export's way, so that the pose on show does not matter).
    bool MakePoseable(bool inBuiltPose = false);
    void OnGroupNew();
    void OnGroupAdd();
    void OnGroupSubtract();
    void OnGroupSave();
    void OnGroupRename();
    void OnGroupDelete();
    void OnGroupSplit();
    void OnGroupFloodAdd();
    void OnGroupFloodSubtract();
    // The piece connected to the picked triangle joins (add) or leaves the
    // temporary group.
    void FloodTempGroup(bool add);
    void OnViewDividingPlane();
    void OnViewGeneratedModel();
    void OnViewBoneBindings();
    void OnGuessBindings();
    void OnBindToBone();
    void OnUnbindBone();
    void OnUnbindAllBones();
    void OnMakePoseable() { MakePoseable(); }
    void OnLoadBindings();
    void OnSaveBindings();
    CommandState UpdateDividingPlane() const { return {true, model.planeVisible != 0}; }
    CommandState UpdateGeneratedModelView() const { return {true, model.showGenerated != 0}; }
    CommandState UpdateBoneBindings() const { return {true, showBindings != 0}; }
    // ---- end of triangle groups, bone bindings and body parts ----

    // ---- Fitting the skeleton and binding what the guess left ----
    // Which tools the model's file comes from: its file type decides (DirectX
    // left-handed, the others right-handed), or the user says.
    enum class Handedness { FromFile, Left, Right };
    struct FitRequest {
        bool ask = true;  // ask before turning or mirroring the model; otherwise do it and log it
        Handedness handedness = Handedness::FromFile;
    };
    // Turns the model upright facing the front view where it needs it and
    // moves every joint into it; false, with the skeleton as it was, when it
    // cannot be fitted or the user declines the turn.
    bool FitSkeletonToModel(const FitRequest& request);
    // Binds every selected triangle no bone claimed: to its neighbours' bone,
    // or as a loose piece to the nearest bone.
    bool BindRemainingTriangles();
    // Selects every triangle and binds each to the bone of the body part it
    // belongs to (the limbs' segments, the trunk, the neck and the head),
    // replacing every bone's bindings; carried-item bones get nothing.
    bool BindToFittedSkeleton();
    // Scales the imported model about the scene origin, by a factor or to a
    // height (its extent from its lowest to its highest point); false, with
    // a message and the model unchanged, for a factor that is not a finite
    // positive number or would put the model beyond a million units.
    bool ScaleModel(double factor);
    bool ScaleModelToHeight(double height);
    void OnFitSkeleton() { FitSkeletonToModel(FitRequest{}); }
    void OnBindRemaining() { BindRemainingTriangles(); }
    void OnBindToFittedSkeleton() { BindToFittedSkeleton(); }
    CommandState UpdateModelPresent() const;
    // Runs the model transform's command.
    void ApplyModelTransform(ModelTransform transform);
    // Reverses every triangle's winding when the model is inside out. The
    // mesh must hold the model as it stands in the scene.
    void TurnTrianglesOutward();
    // Moves the camera back along its line of sight until a fitted figure
    // of this height shows whole, when the camera views would not show it.
    void ShowWholeModel(double height);

    // Export: a null pose file makes the user pick one.
    void Export(const std::string* poseFile);
    void OnExportFlex();
    void OnExportQuickFlex();
    void OnExportFlexFrom();
    void OnInvertU();
    void OnInvertV();
    CommandState UpdateInvertU() const { return {true, invertU != 0}; }
    CommandState UpdateInvertV() const { return {true, invertV != 0}; }

    FrameHost& host;
    ProfileStore& profile;

    C3dStage stage;
    std::unique_ptr<C3dScene> scene;
    std::unique_ptr<DragController> dragController;
    int currentView = 0;
    SkeletonModel model;
    int liveUpdate = 0;
    // The skeleton was dragged since the generated model last followed it.
    bool generatedBehind = false;
    int invertV = 0;
    int invertU = 0;
    int quickExport = 0;
    std::string startupDirectory;
    // The installed samples, where files missing from the start-up directory
    // are looked for (empty: nowhere else).
    std::string samplesDirectory;
    // The file the imported model came from, and whether the flips since
    // then mirrored it (an odd number of them).
    std::string modelPath;
    int modelMirrored = 0;
    int showBindings = 0;
    int selectedBone = kNoBone;
    int lockPosition = 0;
    int controlTarget = 0;
    int controlDevice = 0;
    WindowRect windowRect;
    // False on a first run (no rectangle stored yet): the window then takes
    // the default size, fitted to the screen.
    bool windowRectStored = false;
    int showSelectionBox = 0;
    std::unique_ptr<C3dShape> selectionBoxVisual;
    C3dFrame* selectedElement = nullptr;
    int selectedTriangle = -1;
    Vector3 hitPoint;
    int showHitPoint = 0;
    std::unique_ptr<C3dShape> hitPointVisual;

private:
    void Log(const std::string& text);
    bool IsPickable(const C3dFrame* frame);
    bool IsDrawnSolid(const C3dFrame* frame) const;
    bool IsSelectionDecoration(const C3dFrame* frame) const;
    // Selects a shape with the face and point (in its own coordinates)
    // picked on it; face -1: none.
    void SelectPicked(C3dFrame* shape, int face, const Vector3& point);
    // Paints the selected shape as selected.
    void PaintSelected();
    void StepBone(int step);
    // The generated model (when there is one) takes the skeleton's pose.
    void FollowSkeleton();
    void TransformModel(const std::function<void(BodyElement&)>& change);
    // Replaces the model's shape by one built from its mesh, keeping its
    // name, and hangs it into the scene selected.
    void RebuildModelShape();
    void FlipModel(void (BodyElement::*flip)());
    void BuildSelectionBox();
    void BuildHitMarker();
    // Hangs the element's current shape into the scene.
    void HangShape(C3dShape* shape);
    void UnhangShape(C3dShape* shape);
    void DetachElement(BodyElement& element);

    LogFile log_;
    // The host as the file and import code see it: status texts are logged.
    std::unique_ptr<FrameHost> loggingHost_;
    class FileStores;
    std::unique_ptr<FileStores> files_;
    std::unique_ptr<UndoRecorder> undo_;
};
