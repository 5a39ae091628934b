/*
 * Carries out a parsed list of batch steps on a main frame, mostly through the frame's own command
 * table. RunBatch builds a Pipeline, whose Run starts the frame and then hands the steps to
 * RunStep in order. A step whose command opens dialogs first gives the host the answers, then runs
 * the command, which is checked for availability beforehand. After a step Run asks the host
 * whether a message was shown or a question stayed unanswered, and the first trouble ends the run
 * with its exit status. Frame, profile and handedness live as long as the Pipeline, so later steps
 * build on earlier ones.
 */
#include "batch/BatchRun.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "app/CMainFrame.h"
#include "app/CommandIds.h"
#include "flexmodel/FlexExporter.h"
#include "flexmodel/PoseFileReader.h"
#include "platform/MemoryProfileStore.h"
#include "platform/StartupFile.h"

namespace {

// The menu text of a command without its "&" marks: "Guess Bindings".
std::string CommandName(int id)
{
    const CommandInfo* command = FindCommand(id);
    std::string text = command ? command->text : std::to_string(id);
    text.erase(std::remove(text.begin(), text.end(), '&'), text.end());
    return text;
}

std::string Coordinate(double value)
{
    char text[32];
    // A value that rounds to zero is replaced by 0.0, because a small negative one would keep its
    // sign: -0.00003 would print as "-0.0000" and here prints as "0.0000".
    std::snprintf(text, sizeof text, "%.4f", std::fabs(value) < 0.00005 ? 0.0 : value);
    return text;
}

class Pipeline {
public:
    explicit Pipeline(BatchHost& host) : host_(host) {}

    int Run(const BatchOptions& options);

private:
    // Whether a command of the command table can run now; when it cannot,
    // the reason goes to standard error.
    bool Available(const BatchStep& step, int id);
    // Runs one command of the command table; false when it is not available.
    bool Command(const BatchStep& step, int id);
    bool Toggle(const BatchStep& step, int id, bool on);
    bool RunStep(const BatchStep& step);
    bool Export(const BatchStep& step);
    bool SelectAll(const BatchStep& step);
    // Fit To Model without questions: the model is turned and mirrored as
    // the fit needs, and the log says so.
    bool FitSkeleton(const BatchStep& step);
    // Fit, bind every triangle to its body part, make poseable; stops at the
    // first step that fails or shows a message.
    bool Rig(const BatchStep& step);
    bool ConvertBvh(const BatchStep& step);
    void PrintInfo();

    BatchHost& host_;
    MemoryProfileStore profile_;
    // Declared after profile_, and so destroyed before it: the frame is built with the profile and
    // the host. It stays null until Run.
    std::unique_ptr<CMainFrame> frame_;
    // Set by a --handedness step and read by FitSkeleton, so it holds for the fits after that
    // step, those of --rig included.
    CMainFrame::Handedness handedness_ = CMainFrame::Handedness::FromFile;
};

int Pipeline::Run(const BatchOptions& options)
{
    frame_ = std::make_unique<CMainFrame>(host_, profile_);
    // The start-up directory is set in place of the current directory, so
    // relative paths on the command line keep their meaning and the log
    // stays in the current directory.
    if (!options.startupDirectory.empty())
        frame_->startupDirectory = options.startupDirectory + "/";
    host_.BeginStep("start-up");
    frame_->PreCreateWindow();
    if (frame_->OnCreate() != 0) {
        host_.Error("the main frame could not be created");
        return kBatchFailed;
    }
    if (host_.MessageShown())
        return kBatchFailed;

    for (const BatchStep& step : options.steps) {
        host_.BeginStep(step.option);
        // The result is kept until the host has been asked: a shown message gives kBatchFailed,
        // then an unanswered question gives kBatchBadUsage even if the step itself returned false.
        bool ran = RunStep(step);
        host_.EndLine();
        if (host_.MessageShown())
            return kBatchFailed;
        if (host_.Unanswered())
            return kBatchBadUsage;
        if (!ran)
            return kBatchFailed;
    }
    return kBatchOk;
}

bool Pipeline::Available(const BatchStep& step, int id)
{
    if (frame_->UpdateCommand(id).enabled)
        return true;
    host_.Error(step.option + ": " + CommandName(id) + " is not available");
    return false;
}

// True means that the command was run, not that it succeeded. Trouble inside the command is looked
// for afterwards by Run, Rig and Export, which ask the host whether a message was shown.
bool Pipeline::Command(const BatchStep& step, int id)
{
    if (!Available(step, id))
        return false;
    frame_->OnCommand(id);
    return true;
}

// The command flips its setting, so it runs only when the check mark differs from the wanted
// state; running it regardless would switch off what is already on. A setting that already matches
// succeeds even while its command is disabled.
bool Pipeline::Toggle(const BatchStep& step, int id, bool on)
{
    if (frame_->UpdateCommand(id).checked == on)
        return true;
    return Command(step, id);
}

bool Pipeline::RunStep(const BatchStep& step)
{
    switch (step.kind) {
    case BatchStepKind::Open:
        host_.AnswerOpenFile(step.file);
        if (step.name)
            host_.AnswerFrameName(*step.name);
        return Command(step, ID_FILE_OPEN);
    case BatchStepKind::LoadPose:
        host_.AnswerOpenFile(step.file);
        if (step.name)
            host_.AnswerFrameName(*step.name);
        return Command(step, ID_FILE_LOAD_POSE);
    case BatchStepKind::SavePose:
        host_.AnswerSaveFile(step.file);
        host_.AnswerPoseName(step.name.value_or(std::string()));
        return Command(step, ID_FILE_SAVE_POSE);
    case BatchStepKind::LoadBones:
        host_.AnswerOpenFile(step.file);
        return Command(step, ID_FILE_LOAD_BONES);
    case BatchStepKind::SaveBones:
        host_.AnswerSaveFile(step.file);
        return Command(step, ID_FILE_SAVE_BONES);
    case BatchStepKind::LoadBindings:
        host_.AnswerOpenFile(step.file);
        return Command(step, ID_FILE_LOAD_BINDINGS);
    case BatchStepKind::SaveBindings:
        host_.AnswerSaveFile(step.file);
        return Command(step, ID_FILE_SAVE_BINDINGS);
    case BatchStepKind::SaveObj:
        return frame_->SaveModelObj(step.file);
    case BatchStepKind::SelectAll:
        return SelectAll(step);
    case BatchStepKind::FitSkeleton:
        return FitSkeleton(step);
    case BatchStepKind::BindRemaining:
        return Command(step, ID_SKELETON_BIND_REMAINING);
    case BatchStepKind::BindToFitted:
        return Command(step, ID_SKELETON_BIND_TO_FITTED);
    case BatchStepKind::Scale:
    case BatchStepKind::Height: {
        // Both kinds call the frame directly, so the undo step is opened here. The guard is
        // destroyed after the return expression is evaluated, which keeps the whole scaling inside
        // it.
        WorkStep undoStep(frame_->UndoSteps(), "Scale");
        return step.kind == BatchStepKind::Scale ? frame_->ScaleModel(step.number)
                                                 : frame_->ScaleModelToHeight(step.number);
    }
    case BatchStepKind::Rig:
        return Rig(step);
    case BatchStepKind::Handedness:
        handedness_ = step.on ? CMainFrame::Handedness::Right : CMainFrame::Handedness::Left;
        return true;
    case BatchStepKind::GuessBindings:
        return Command(step, ID_SKELETON_GUESS_BINDINGS);
    case BatchStepKind::MakePoseable:
        return Command(step, ID_MODEL_MAKE_POSEABLE);
    case BatchStepKind::MeshNodes: {
        MeshNodeSwitches switches{};
        // Bit n decides node n: a mask of 5, binary 101, switches nodes 0 and 2 on and the others
        // off. Bits above the last node's are ignored.
        for (int n = 0; n < kMeshNodeCount; ++n)
            switches[n] = (step.meshNodes >> n) & 1u;
        host_.AnswerMeshNodes(switches);
        return Command(step, ID_SKELETON_MESH_NODES);
    }
    case BatchStepKind::NormalizePoses:
        return Toggle(step, ID_SKELETON_NORMALIZE_POSES, step.on);
    case BatchStepKind::RigidBones:
        return Toggle(step, ID_SKELETON_RIGID_BONES, step.on);
    case BatchStepKind::Export:
        return Export(step);
    case BatchStepKind::Info:
        PrintInfo();
        return true;
    case BatchStepKind::Answer:
        host_.SetYesNo(step.on);
        return true;
    case BatchStepKind::ConvertBvh:
        return ConvertBvh(step);
    case BatchStepKind::Undo:
        return Command(step, ID_EDIT_UNDO);
    case BatchStepKind::Redo:
        return Command(step, ID_EDIT_REDO);
    }
    return false;
}

bool Pipeline::ConvertBvh(const BatchStep& step)
{
    BvhConversionReport report;
    std::string error;
    if (!ConvertBvhToPoseFile(step.bvh, report, error)) {
        host_.Error(step.option + ": " + error);
        return false;
    }
    const std::string text = DescribeBvhConversion(step.bvh, report);
    // Prints the text line by line without the newlines. Text after the last newline would be
    // dropped, which loses nothing because DescribeBvhConversion ends its text with one.
    for (std::size_t begin = 0, end; (end = text.find('\n', begin)) != std::string::npos; begin = end + 1)
        host_.Print(text.substr(begin, end - begin));
    return true;
}

bool Pipeline::FitSkeleton(const BatchStep& step)
{
    // The fit bypasses Command, so the availability check and the undo step are made here. Under
    // --rig the error names --rig, as the step is passed through.
    if (!Available(step, ID_SKELETON_FIT_TO_MODEL))
        return false;
    WorkStep undoStep(frame_->UndoSteps(), UndoStepName(ID_SKELETON_FIT_TO_MODEL));
    return frame_->FitSkeletonToModel({false, handedness_});
}

bool Pipeline::Rig(const BatchStep& step)
{
    WorkStep undoStep(frame_->UndoSteps(), "Rig");
    if (!FitSkeleton(step) || host_.MessageShown())
        return false;
    // The binding relies on the fitted skeleton, so the fit comes first. The message test is
    // needed besides Command's result, which is true even when the command complained.
    for (int id : {ID_SKELETON_BIND_TO_FITTED, ID_MODEL_MAKE_POSEABLE})
        if (!Command(step, id) || host_.MessageShown())
            return false;
    return true;
}

bool Pipeline::SelectAll(const BatchStep& step)
{
    const ModelMesh& mesh = frame_->model.importedModel.mesh;
    // The selection is set on the frame without a command, so this test stands in for Available.
    if (!frame_->model.importedModel.Shape()) {
        host_.Error(step.option + ": no model is open");
        return false;
    }
    TriangleSet all;
    all.SetRange(0, mesh.SafeTriangleCount());
    frame_->SetTempGroup(all);
    host_.Print("Selected all " + std::to_string(all.Count()) + " triangles.");
    return true;
}

bool Pipeline::Export(const BatchStep& step)
{
    // The texture-axis options hold for this export only.
    const bool invertU = frame_->UpdateCommand(ID_MODEL_INVERT_U).checked;
    // Both check marks are read before the first toggle, so that the state from before the export
    // can be put back.
    const bool invertV = frame_->UpdateCommand(ID_MODEL_INVERT_V).checked;
    if (!Toggle(step, ID_MODEL_INVERT_U, step.invertU) || !Toggle(step, ID_MODEL_INVERT_V, step.invertV))
        return false;

    // The export's own lookup logs where the default animation came from;
    // this one only counts its frames.
    const std::string poses =
        step.poses.empty() ? FindStartupFile(frame_->startupDirectory, frame_->samplesDirectory, "mocap.spz").path
                           : step.poses;
    // An unreadable file counts as 0 frames. With --quick the smaller of the file's count and the
    // limit is taken, so a short file keeps its own count.
    int frames = PoseFileCount(poses);
    if (step.quick)
        frames = std::min(frames, FlexExporter::kQuickFrameLimit);
    host_.ExpectFrames(frames);
    host_.AnswerSaveFile(step.file);

    bool ran;
    if (!step.poses.empty()) {
        // Flex Model From with the pose file as the answer; --quick limits it
        // the way Quick Flex Model limits the default animation.
        host_.AnswerOpenFile(step.poses);
        // quickExport belongs to the frame and outlives the step, so the old value is put back;
        // otherwise the setting would carry over into later exports.
        const int savedQuick = frame_->quickExport;
        if (step.quick)
            frame_->quickExport = 1;
        ran = Command(step, ID_FILE_EXPORT_FLEX_FROM);
        frame_->quickExport = savedQuick;
    } else {
        ran = Command(step, step.quick ? ID_FILE_EXPORT_QUICK_FLEX : ID_FILE_EXPORT_FLEX);
    }
    host_.EndLine();

    // The axes are put back even when the export failed, which is why its result is kept in ran
    // and tested afterwards.
    bool restored = Toggle(step, ID_MODEL_INVERT_U, invertU) && Toggle(step, ID_MODEL_INVERT_V, invertV);
    if (!ran || !restored || host_.MessageShown() || host_.Unanswered())
        return false;
    // rfind with position 0 tests whether the status begins with this text. An export can stop
    // without a message, so the status is what shows that it finished; the wording must match what
    // the frame writes, or a good export is reported as failed.
    if (host_.LastStatus().rfind("Flex model generated in", 0) != 0) {
        host_.Error(step.option + ": the export did not finish");
        return false;
    }
    return true;
}

void Pipeline::PrintInfo()
{
    const SkeletonModel& model = frame_->model;
    const ModelMesh& mesh = model.importedModel.mesh;
    host_.Print("vertices: " + std::to_string(mesh.vertexCount));
    host_.Print("triangles: " + std::to_string(mesh.triangleCount));
    host_.Print("texture coordinates: " + std::to_string(mesh.texCoordCount));
    host_.Print("groups: " + std::to_string(mesh.groupCount));
    for (int g = 0; g < mesh.groupCount && g < MaxGroups; ++g) {
        // A group without a triangle set is still listed, with 0 triangles.
        int count = mesh.groups[g] ? mesh.groups[g]->Count() : 0;
        host_.Print("group " + mesh.groupNames[g] + ": " + std::to_string(count) + " triangles");
    }
    for (int b = 0; b < kBoneCount; ++b) {
        const Bone& bone = model.bones[b];
        host_.Print("bone " + std::to_string(b) + " " + BoneName(b) + ": " +
                    std::to_string(bone.boundTriangles.Count()) + " bound, " +
                    std::to_string(bone.partVertices.Count()) + " part vertices");
    }
    for (int j = 0; j < kJointCount; ++j) {
        const C3dShape* shape = model.joints[j].Shape();
        Vec3d at = shape ? Vec3d(shape->GetPosition(frame_->scene.get())) : Vec3d();
        host_.Print("joint " + std::to_string(j) + " " + JointNames[j] + ": " + Coordinate(at.x) + " " +
                    Coordinate(at.y) + " " + Coordinate(at.z));
    }
}

}  // namespace

int RunBatch(const BatchOptions& options, BatchHost& host)
{
    // The frame holds the whole model by value: keep it on the heap.
    auto pipeline = std::make_unique<Pipeline>(host);
    return pipeline->Run(options);
}

int PoseFileCount(const std::string& path)
{
    // The export's own reader, so that the count is the one it will write.
    PoseFileReader reader;
    return reader.Open(path) ? reader.Count() : 0;
}
