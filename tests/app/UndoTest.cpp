// Undo and redo of the commands that change the work: each command is done,
// undone and redone, and the whole work state (read here through the frame's
// public state, independently of how the undo steps store it) must be what
// it was before and after the command.

#include <cstring>
#include <functional>
#include <map>

#include "HumanoidFamily.h"
#include "ModelFrameFixture.h"
#include "SampleModels.h"

namespace {

// The work as named fields of bytes; two states are equal field by field.
using WorkState = std::map<std::string, std::string>;

// Copies the object's bytes as they lie in memory, so comparison is bitwise: 0.0 and -0.0 count as
// different, and a handle such as a face's skin compares by identity, not by the picture behind
// it.
template <typename T>
void Add(std::string& bytes, const T& value)
{
    bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// Takes the set's whole storage, not a list of its members, so a stray bit anywhere in those bytes
// shows as a difference.
void AddSet(std::string& bytes, const BitSet& set)
{
    bytes.append(reinterpret_cast<const char*>(set.Bytes()), static_cast<std::size_t>(set.ByteCount()));
}

// Writes a flag first, so a missing shape gives different bytes from any placed one. Position and
// orientation are read relative to the scene, not to the shape's parent.
void AddPlacement(std::string& bytes, const C3dFrame* shape, const C3dFrame* scene)
{
    Add(bytes, shape != nullptr);
    if (!shape)
        return;
    Vector3 direction, up;
    shape->GetOrientation(scene, direction, up);
    Add(bytes, shape->GetPosition(scene));
    Add(bytes, direction);
    Add(bytes, up);
}

// The first field in which the states differ, or "" when they are the same.
std::string Difference(const WorkState& a, const WorkState& b)
{
    // The map is ordered by key, so the field reported is the first by name, not the first that
    // State() wrote: "bindings 0" comes before "mesh".
    for (const auto& [field, bytes] : a) {
        auto other = b.find(field);
        if (other == b.end() || other->second != bytes)
            return field;
    }
    // Getting here means every field of `a` is in `b` with equal bytes, so equal sizes prove the
    // same set of fields. If `b` had one field more, the loop would miss it and only this check
    // would report it.
    return a.size() == b.size() ? "" : "(fields)";
}

}  // namespace

// Every test starts with a model already opened through the frame, so the history holds one step,
// "Open". State() takes a snapshot, DoUndoRedo() compares snapshots around an action, and
// Command() does that for a plain menu command.
class Undo : public ModelFrameTest {
protected:
    void SetUp() override
    {
        ModelFrameTest::SetUp();
        Start();
        WriteObj("sample.obj", *humanoidfamily::Build({"sample"}).mesh, "body");
        // The answer has to be queued before the command runs, because the command asks for the
        // file while it is being handled.
        host.openFileAnswers.push_back(PathOf("sample.obj"));
        frame->OnCommand(ID_FILE_OPEN);
        ASSERT_NE(frame->model.importedModel.Shape(), nullptr);
    }

    // Each kind of data gets its own field, so that a failed comparison names what was not
    // restored. What is left out here goes unnoticed by every test that compares states.
    WorkState State() const
    {
        const SkeletonModel& model = frame->model;
        const C3dFrame* scene = frame->scene.get();
        WorkState state;
        for (int j = 0; j < kJointCount; ++j)
            AddPlacement(state["joint " + std::to_string(j)], model.joints[j].Shape(), scene);
        for (int b = 0; b < kBoneCount; ++b) {
            const Bone& bone = model.bones[b];
            std::string& placed = state["bone " + std::to_string(b)];
            Add(placed, bone.length);
            AddPlacement(placed, bone.Shape(), scene);
            AddSet(state["bindings " + std::to_string(b)], bone.boundTriangles);
            std::string& part = state["part " + std::to_string(b)];
            AddSet(part, bone.partVertices);
            AddSet(part, bone.builtVertices);
            Add(part, bone.mesh.vertexCount);
            // Visits only the vertices marked in builtVertices. With vertices 2 and 5 set, the
            // search from 0 gives 2, the search from 3 gives 5, and the search from 6 gives a
            // negative number that ends the loop. Slots outside the set are not compared.
            for (int v = bone.builtVertices.FindSetRun(0, 1); v >= 0; v = bone.builtVertices.FindSetRun(v + 1, 1))
                Add(part, bone.mesh.vertices[v]);
        }
        Add(state["work pose"], model.workPose);
        Add(state["mesh nodes"], model.activeMeshNodes);
        std::string& parts = state["parts pose"];
        // The pose and the lengths are added even when partsPoseValid is false, so an undo has to
        // bring back these values in that case too.
        Add(parts, model.partsPoseValid);
        Add(parts, model.partsPose);
        Add(parts, model.partsLengths);
        // No count is written before these vertices. They come last in the field, so a different
        // number of them already makes the bytes differ in length.
        for (const Vector3& v : model.partsMeshVertices)
            Add(parts, v);

        const ModelMesh& mesh = model.importedModel.mesh;
        std::string& groups = state["groups"];
        // Groups are recorded in index order, so a group that comes back at another index counts
        // as a difference even if its name and triangles are right.
        for (int g = 0; g < mesh.groupCount; ++g) {
            groups += mesh.groupNames[g] + '\0';
            AddSet(groups, *mesh.groups[g]);
        }
        AddSet(state["group being built"], mesh.tempGroup);
        std::string& geometry = state["mesh"];
        // The counts also bound the arrays below: only entries in use are read, and whatever lies
        // beyond them in the mesh's storage is ignored.
        Add(geometry, mesh.vertexCount);
        Add(geometry, mesh.triangleCount);
        Add(geometry, mesh.texCoordCount);
        geometry.append(reinterpret_cast<const char*>(mesh.vertices), sizeof(Vector3) * mesh.vertexCount);
        // A triangle takes four 32-bit integers here and in texFaces, 16 bytes each time, so 12
        // triangles add 192 bytes per array.
        geometry.append(reinterpret_cast<const char*>(mesh.faces), 4 * sizeof(std::int32_t) * mesh.triangleCount);
        geometry.append(reinterpret_cast<const char*>(mesh.texFaces), 4 * sizeof(std::int32_t) * mesh.triangleCount);
        geometry.append(reinterpret_cast<const char*>(mesh.texCoords), sizeof(TexCoord) * mesh.texCoordCount);

        const C3dImportShape* shape = model.importedModel.Shape();
        std::string& look = state["model shape"];
        AddPlacement(look, shape, scene);
        // With no model open, AddPlacement() has written only its flag and there is nothing more
        // to read. Undoing the first "Open" returns to this state.
        if (shape) {
            look += shape->GetName() + '\0';
            Add(look, shape->FaceCount());
            for (int f = 0; f < shape->FaceCount(); ++f)
                Add(look, shape->FaceSkin(f));
            for (const C3dTexCoord& corner : shape->CornerTexCoords())
                Add(look, corner);
        }
        // The mirror flag shares a field with the path, so a wrong flag is also reported as "model
        // file".
        state["model file"] = frame->modelPath + '\0' + std::to_string(frame->modelMirrored);

        std::string& generated = state["generated model"];
        Add(generated, model.generatedModel.Shape() != nullptr);
        if (model.generatedModel.Shape())
            generated.append(reinterpret_cast<const char*>(model.generatedModel.mesh.vertices),
                             sizeof(Vector3) * model.generatedModel.mesh.vertexCount);
        return state;
    }

    // Does the action, which must change the work as one step named `name`,
    // then undoes and redoes it, comparing the whole state each time.
    void DoUndoRedo(const std::string& name, const std::function<void()>& action)
    {
        // Adds the step's name to every failure below; without it, a test that runs many commands
        // would not show which one failed.
        SCOPED_TRACE(name);
        const WorkState before = State();
        action();
        const WorkState after = State();
        // An action without effect would make the comparison after the undo meaningless, and the
        // undo would take back an older step instead. The ASSERT leaves this function before that
        // happens, but the calling test carries on.
        ASSERT_NE(Difference(before, after), "") << "the command changed nothing";
        // The menu text carries the name of the step that would be undone, which shows that the
        // action's own step is on top. Redo must be disabled because recording a step drops all
        // redos.
        EXPECT_EQ(frame->UpdateCommand(ID_EDIT_UNDO).text, "&Undo " + name + "\tCtrl+Z");
        EXPECT_FALSE(frame->UpdateCommand(ID_EDIT_REDO).enabled);
        frame->OnCommand(ID_EDIT_UNDO);
        EXPECT_EQ(Difference(State(), before), "");
        EXPECT_EQ(frame->UpdateCommand(ID_EDIT_REDO).text, "&Redo " + name + "\tCtrl+Y");
        // Ends on the redone state, so calls can be chained: the next command starts from this
        // one's result, with its step on top of the history.
        frame->OnCommand(ID_EDIT_REDO);
        EXPECT_EQ(Difference(State(), after), "");
    }

    // Answers for any dialog the command opens must be queued before this call. The lambda may
    // capture by reference because DoUndoRedo() runs it before returning.
    void Command(const std::string& name, int id)
    {
        DoUndoRedo(name, [&] { frame->OnCommand(id); });
    }

    // Covers triangles 0 to triangleCount - 1. The count is read on each call, so a mesh opened
    // since the last call is covered whole.
    void SelectAll()
    {
        TriangleSet all;
        all.SetRange(0, Mesh().triangleCount);
        frame->SetTempGroup(all);
    }

    // Fits the skeleton, binds every triangle and makes the body parts.
    void Rig()
    {
        frame->OnCommand(ID_SKELETON_FIT_TO_MODEL);
        SelectAll();
        frame->OnCommand(ID_SKELETON_GUESS_BINDINGS);
        frame->OnCommand(ID_SKELETON_BIND_REMAINING);
        frame->OnCommand(ID_MODEL_MAKE_POSEABLE);
        // This ASSERT ends only Rig(); the calling test would continue without a generated model.
        ASSERT_NE(frame->model.generatedModel.Shape(), nullptr);
    }
};

TEST_F(Undo, TheEndsOfTheHistoryDisableUndoAndRedo)
{
    // Opening the model was the one step so far.
    EXPECT_EQ(frame->UpdateCommand(ID_EDIT_UNDO).text, "&Undo Open\tCtrl+Z");
    // Takes back the fixture's "Open", the oldest step, so the work is empty again and nothing is
    // left to undo.
    frame->OnCommand(ID_EDIT_UNDO);
    EXPECT_EQ(frame->model.importedModel.Shape(), nullptr);
    EXPECT_FALSE(frame->UpdateCommand(ID_EDIT_UNDO).enabled);
    EXPECT_EQ(frame->UpdateCommand(ID_EDIT_UNDO).text, "");  // the table's "&Undo"
    frame->OnCommand(ID_EDIT_REDO);
    EXPECT_NE(frame->model.importedModel.Shape(), nullptr);
    EXPECT_FALSE(frame->UpdateCommand(ID_EDIT_REDO).enabled);

    // A new step after an undo ends what could be redone; selections,
    // the camera and view toggles are no steps.
    frame->OnCommand(ID_MODEL_ROTATE_X);
    frame->OnCommand(ID_EDIT_UNDO);
    EXPECT_TRUE(frame->UpdateCommand(ID_EDIT_REDO).enabled);
    frame->OnCommand(ID_MODEL_FLIP_Y);
    EXPECT_FALSE(frame->UpdateCommand(ID_EDIT_REDO).enabled);
    // None of the next four commands may record a step, so the undo text must still name "Flip Y"
    // after them.
    frame->OnCommand(ID_SKELETON_NEXT_BONE);
    frame->OnCommand(ID_CAMERA_TOP);
    frame->OnCommand(ID_VIEW_DIVIDING_PLANE);
    frame->OnCommand(ID_MODEL_SOLID);
    EXPECT_EQ(frame->UpdateCommand(ID_EDIT_UNDO).text, "&Undo Flip Y\tCtrl+Z");
    // rfind() with position 0 can match only at the start, so this is a test for the prefix. The
    // text after it depends on which bone was selected.
    EXPECT_EQ(host.LastStatus().rfind("Selected: ", 0), 0u);
    frame->OnCommand(ID_EDIT_UNDO);
    EXPECT_EQ(host.LastStatus(), "Undone: Flip Y");
}

TEST_F(Undo, SkeletonCommands)
{
    // The skeleton is fitted and saved first, so that Restore Defaults has something to change and
    // Load Bones then has a file that differs from the defaults.
    frame->OnCommand(ID_SKELETON_FIT_TO_MODEL);
    host.saveFileAnswers.push_back(PathOf("fitted.bnz"));
    frame->OnCommand(ID_FILE_SAVE_BONES);
    Command("Restore Defaults", ID_SKELETON_RESTORE_DEFAULTS);
    host.openFileAnswers.push_back(PathOf("fitted.bnz"));
    Command("Load Bones", ID_FILE_LOAD_BONES);
    frame->Select(frame->model.joints[0].Shape());
    // Moves joint 0 away, so that Hips To Origin does not start from a skeleton already in place.
    frame->OnMotion(Move(2, 0, 1), frame->GetControlledFrame());
    frame->OnMotionEnd();
    Command("Hips To Origin", ID_SKELETON_HIPS_TO_ORIGIN);
    host.saveFileAnswers.push_back(PathOf("poses.spz"));
    host.poseNameAnswers.push_back("fitted");
    frame->OnCommand(ID_FILE_SAVE_POSE);
    // Without this the work would still match the pose just saved, and loading it would count as
    // having changed nothing.
    frame->OnCommand(ID_SKELETON_RESTORE_DEFAULTS);
    host.openFileAnswers.push_back(PathOf("poses.spz"));
    Command("Load Pose", ID_FILE_LOAD_POSE);
    // A drag of the fitted skeleton, on top of all that.
    DoUndoRedo("Fit To Model", [&] { frame->OnCommand(ID_SKELETON_FIT_TO_MODEL); });
}

TEST_F(Undo, ADragOrABurstOfMovesOnOneSelectionIsOneStep)
{
    frame->Select(frame->model.joints[3].Shape());  // left ankle
    DoUndoRedo("Move Joint", [&] {
        for (int k = 0; k < 5; ++k)
            frame->OnMotion(Move(1, 0.5, 0), frame->GetControlledFrame());
        frame->OnMotionEnd();
        // Key presses one after another: each stops, the same joint moves on.
        for (int k = 0; k < 3; ++k) {
            frame->OnMotion(Move(0, 0, 1), frame->GetControlledFrame());
            // An input state with no movement stands for the released key between two presses.
            frame->OnMotion(C3dInputState{}, frame->GetControlledFrame());
            frame->OnMotionEnd();
        }
    });
    // The whole of it is one step: one undo takes it back to the open model.
    frame->OnCommand(ID_EDIT_UNDO);
    // If the eight moves had made more than one step, the text would still say "Move Joint" after
    // a single undo.
    EXPECT_EQ(frame->UpdateCommand(ID_EDIT_UNDO).text, "&Undo Open\tCtrl+Z");
    frame->OnCommand(ID_EDIT_REDO);

    // Another selection ends a burst, even when the first one comes back.
    const UndoHistory& history = frame->UndoSteps().History();
    // Counted after the redo, so the step of the long move above is included. The undo and redo
    // also ended that burst: the first nudge starts a new step although joint 3 is still selected,
    // and the second joins it, giving steps + 1.
    const std::size_t steps = history.StepCount();
    auto nudge = [&] {
        frame->OnMotion(Move(0, 1, 0), frame->GetControlledFrame());
        frame->OnMotionEnd();
    };
    nudge();
    nudge();
    EXPECT_EQ(history.StepCount(), steps + 1);
    frame->Select(frame->model.joints[8].Shape());
    frame->Select(frame->model.joints[3].Shape());
    nudge();
    EXPECT_EQ(history.StepCount(), steps + 2);

    // So does another joint; a turn of a bone is a step too.
    frame->Select(frame->model.joints[8].Shape());
    DoUndoRedo("Move Joint", [&] {
        frame->OnMotion(Move(0, 2, 0), frame->GetControlledFrame());
        frame->OnMotionEnd();
    });
    frame->Select(frame->model.bones[2].Shape());
    C3dInputState turn;
    turn.rotation[0] = 0.2;
    DoUndoRedo("Turn Bone", [&] {
        frame->OnMotion(turn, frame->GetControlledFrame());
        frame->OnMotionEnd();
    });
    frame->Select(frame->model.importedModel.Shape());
    DoUndoRedo("Move Model", [&] {
        frame->OnMotion(Move(3, 0, 0), frame->GetControlledFrame());
        frame->OnMotionEnd();
    });
    // Newest first. The four "Move Joint" steps are the move of joint 8, the nudge after joint 3
    // was selected again, the pair of nudges before that, and the long opening move. After these
    // six only "Open" is left.
    for (const char* step : {"Move Model", "Turn Bone", "Move Joint", "Move Joint", "Move Joint", "Move Joint"}) {
        EXPECT_EQ(frame->UpdateCommand(ID_EDIT_UNDO).text, std::string("&Undo ") + step + "\tCtrl+Z");
        frame->OnCommand(ID_EDIT_UNDO);
    }
    EXPECT_EQ(frame->UpdateCommand(ID_EDIT_UNDO).text, "&Undo Open\tCtrl+Z");
}

TEST_F(Undo, ModelTransformsAndFiles)
{
    // Only the first entry spells out std::pair; it fixes the element type and the other braces
    // are converted to it. Each command works on the model as the previous one left it.
    for (auto [name, id] : {std::pair{"Rotate X", ID_MODEL_ROTATE_X}, {"Rotate Y", ID_MODEL_ROTATE_Y},
                            {"Rotate Z", ID_MODEL_ROTATE_Z}, {"Flip X", ID_MODEL_FLIP_X},
                            {"Flip Y", ID_MODEL_FLIP_Y}, {"Flip Z", ID_MODEL_FLIP_Z}})
        Command(name, id);
    Rig();
    // The same command as above, but now with a fitted skeleton, bindings and body parts present,
    // so one undo has to keep or restore all of these as well.
    Command("Rotate X", ID_MODEL_ROTATE_X);
    frame->Select(frame->model.importedModel.Shape());
    Command("Cut", ID_EDIT_CUT);
    // New must still find something to change after Cut, or DoUndoRedo() would stop with "the
    // command changed nothing".
    Command("New", ID_FILE_NEW);
    WriteObj("box.obj", *meshfixtures::MakeBox(), "box");
    host.openFileAnswers.push_back(PathOf("box.obj"));
    Command("Open", ID_FILE_OPEN);
}

TEST_F(Undo, GroupCommands)
{
    frame->SetTempGroup(Range(0, 40));
    // groupNameAnswers supplies names for new or renamed groups, while groupAnswers picks an
    // existing one. Rename needs both.
    host.groupNameAnswers.push_back("front");
    Command("Save Group", ID_GROUP_SAVE);
    host.groupAnswers.push_back("front");
    host.groupNameAnswers.push_back("chest");
    Command("Rename Group", ID_GROUP_RENAME);
    Command("New Group", ID_GROUP_NEW);
    host.groupAnswers.push_back("chest");
    Command("Add Group", ID_GROUP_ADD);
    // A wider range than the saved group, so that the subtraction both finds triangles to take
    // away and leaves some behind.
    frame->SetTempGroup(Range(0, 200));
    host.groupAnswers.push_back("chest");
    Command("Subtract Group", ID_GROUP_SUBTRACT);
    host.groupAnswers.push_back("chest");
    Command("Delete Group", ID_GROUP_DELETE);

    frame->OnCommand(ID_GROUP_NEW);
    // The floods start from the triangle picked on the selected model.
    frame->Select(frame->model.importedModel.Shape());
    // Sets the pick directly in place of a click. Both floods start from triangle 0, so the
    // subtraction meets what the addition has just put in.
    frame->selectedTriangle = 0;
    Command("Flood Add Triangles", ID_GROUP_FLOOD_ADD);
    Command("Flood Subtract Triangles", ID_GROUP_FLOOD_SUBTRACT);

    frame->OnCommand(ID_VIEW_DIVIDING_PLANE);
    SelectAll();
    for (const char* name : {"upper", "lower", "middle"})
        host.groupNameAnswers.push_back(name);
    // Three names are queued for one command: whatever groups the split makes, a single undo has
    // to remove them together.
    Command("Split Group", ID_GROUP_SPLIT);
}

TEST_F(Undo, BindingsPartsAndMeshNodes)
{
    frame->OnCommand(ID_SKELETON_FIT_TO_MODEL);
    SelectAll();
    Command("Guess Bindings", ID_SKELETON_GUESS_BINDINGS);
    Command("Bind Remaining", ID_SKELETON_BIND_REMAINING);
    // Saved while the bindings are complete, so that Load Bindings has something to bring back
    // after Unbind All Bones has cleared them.
    host.saveFileAnswers.push_back(PathOf("all.bnd"));
    frame->OnCommand(ID_FILE_SAVE_BINDINGS);
    Command("Make Poseable", ID_MODEL_MAKE_POSEABLE);

    frame->Select(frame->model.bones[2].Shape());
    Command("Unbind Bone", ID_SKELETON_UNBIND_BONE);
    frame->SetTempGroup(Range(0, 30));
    frame->Select(frame->model.bones[2].Shape());
    Command("Bind to Bone", ID_SKELETON_BIND_TO_BONE);
    Command("Unbind All Bones", ID_SKELETON_UNBIND_ALL);
    host.openFileAnswers.push_back(PathOf("all.bnd"));
    Command("Load Bindings", ID_FILE_LOAD_BINDINGS);

    // The braces set every switch to zero; only node 0 is then turned on.
    MeshNodeSwitches fewer{};
    fewer[0] = 1;
    host.meshNodeAnswers.push_back(fewer);
    Command("Mesh Nodes", ID_SKELETON_MESH_NODES);
}

TEST_F(Undo, AHundredStepsAtCapacityAreKeptWithinTheirMemory)
{
    // A character at the mesh's capacity, rigged, then one rotation after
    // another: each changes the mesh and its shape, the largest pieces.
    WriteObj("capacity.obj", *humanoidfamily::BuildAtCapacity(), "body");
    host.openFileAnswers.push_back(PathOf("capacity.obj"));
    frame->OnCommand(ID_FILE_OPEN);
    // These two checks make sure the memory limit below is tested with the largest mesh, not with
    // one that lost vertices or triangles on loading.
    ASSERT_EQ(Mesh().vertexCount, MaxMeshVertices);
    ASSERT_EQ(Mesh().triangleCount, MaxMeshTriangles);
    Rig();
    const WorkState rigged = State();
    // k runs from 0 to 100, so there are 51 turns about Y and 50 about X, alternating.
    for (int k = 0; k < 101; ++k)
        frame->OnCommand(k % 2 ? ID_MODEL_ROTATE_X : ID_MODEL_ROTATE_Y);
    const UndoHistory& history = frame->UndoSteps().History();
    EXPECT_GE(history.StepCount(), 100u);
    EXPECT_LE(history.Bytes(), std::size_t(100) << 20);
    // Stricter than the StepCount() check: all 101 rotations must still be in the history. With
    // only 100 kept, the undos would stop at the model as it was after the first rotation, not at
    // `rigged`.
    for (int k = 0; k < 101; ++k)
        frame->OnCommand(ID_EDIT_UNDO);
    EXPECT_EQ(Difference(State(), rigged), "");
}

// A real character with its skin (assimp-testmodels' sydney): the pictures
// and texture coordinates come back with the model when a turn, a rigging
// command or New is undone.
TEST_F(Undo, ATexturedCharacterComesBackWithItsSkin)
{
    if (!samplemodels::Installed())
        GTEST_SKIP() << samplemodels::MissingReason();
    host.openFileAnswers.push_back(samplemodels::Path("MD2/sydney.md2"));
    host.frameNameAnswers.push_back("stand1");
    Command("Open", ID_FILE_OPEN);
    // Without a skin on the model, the comparisons below would match empty handles and prove
    // nothing about the pictures.
    ASSERT_NE(frame->model.importedModel.Shape()->FaceSkin(0), nullptr);
    Command("Rotate Z", ID_MODEL_ROTATE_Z);
    // assign() replaces any answers left in the queue. Whatever the two answers do to the model
    // belongs to the same step as the fit, so one undo must take back all of it.
    host.yesNoAnswers.assign({true, true});  // turn it upright, mirror it
    Command("Fit To Model", ID_SKELETON_FIT_TO_MODEL);
    SelectAll();
    Command("Guess Bindings", ID_SKELETON_GUESS_BINDINGS);
    Command("Bind Remaining", ID_SKELETON_BIND_REMAINING);
    Command("Make Poseable", ID_MODEL_MAKE_POSEABLE);
    Command("New", ID_FILE_NEW);
}
