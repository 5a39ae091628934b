/*
 * Drives the main frame's commands that bind triangles to bones and checks which triangles each
 * bone then holds. A test selects a bone and a temporary group, sends a command id, and compares
 * the bones' sets, the group and the host's messages or questions. Selection and group last from
 * one command to the next, so the order of steps matters, and answers to dialogs must be queued on
 * the host before the command that asks.
 */
#include <algorithm>

#include "CharacterFixture.h"
#include "ModelFrameFixture.h"

using meshfixtures::Members;

class MainFrameBindings : public ModelFrameTest {
protected:
    void SetUp() override
    {
        // This override replaces the base class's SetUp, which therefore has to be called by hand
        // before the frame is started and given its mesh.
        ModelFrameTest::SetUp();
        Start();
        ShowMesh(*meshfixtures::MakeCornerTouchingBoxes());
    }

    // A reference into the model, so tests can also set up bindings directly, without going
    // through a command.
    TriangleSet& Bound(int bone) { return frame->model.bones[bone].boundTriangles; }
};

TEST_F(MainFrameBindings, BindToBoneNeedsABoneAndTrianglesAndAsksBeforeReplacing)
{
    // First there are triangles but no bone; then a bone is selected and the group emptied, so
    // each attempt is refused for a different reason.
    frame->SetTempGroup(Range(0, 3));
    frame->OnCommand(ID_SKELETON_BIND_TO_BONE);
    frame->Select(frame->model.bones[1].Shape());
    frame->OnCommand(ID_GROUP_NEW);
    frame->OnCommand(ID_SKELETON_BIND_TO_BONE);
    EXPECT_EQ(host.messages, (std::vector<std::string>{"Please select a bone first.",
                                                       "Please activate a group of triangles first."}));
    EXPECT_EQ(Bound(1).Count(), 0);

    frame->SetTempGroup(Range(0, 3));
    frame->OnCommand(ID_SKELETON_BIND_TO_BONE);
    EXPECT_EQ(Members(Bound(1)), (std::vector<int>{0, 1, 2}));
    // The bone held nothing, so there was nothing to ask about.
    EXPECT_TRUE(host.questions.empty());

    // Binding B after A: No keeps A, Yes leaves only B.
    frame->SetTempGroup(Range(10, 2));
    // Used up in order: the first bind is refused, the second accepted.
    host.yesNoAnswers = {false, true};
    frame->OnCommand(ID_SKELETON_BIND_TO_BONE);
    EXPECT_EQ(Members(Bound(1)), (std::vector<int>{0, 1, 2}));
    frame->OnCommand(ID_SKELETON_BIND_TO_BONE);
    EXPECT_EQ(Members(Bound(1)), (std::vector<int>{10, 11}));
    EXPECT_EQ(host.questions, (std::vector<std::string>{"OK to overwrite 'left thigh'?",
                                                        "OK to overwrite 'left thigh'?"}));
    EXPECT_EQ(Members(Mesh().tempGroup), (std::vector<int>{10, 11}));
}

TEST_F(MainFrameBindings, UnbindingAndTheBoneBindingsView)
{
    // The arguments are first index and count, so bone 1 gets 0 to 3 and bone 2 gets 12 and 13.
    Bound(1).SetRange(0, 4);
    Bound(2).SetRange(12, 2);
    frame->OnCommand(ID_SKELETON_UNBIND_BONE);
    EXPECT_EQ(host.messages, std::vector<std::string>{"Please select a bone first."});

    // With the view on, selecting a bone shows its triangles as the selection.
    frame->Select(frame->model.bones[1].Shape());
    frame->OnCommand(ID_VIEW_BONE_BINDINGS);
    EXPECT_TRUE(frame->UpdateCommand(ID_VIEW_BONE_BINDINGS).checked);
    EXPECT_EQ(Members(Mesh().tempGroup), Members(Bound(1)));
    frame->Select(frame->model.bones[2].Shape());
    EXPECT_EQ(Members(Mesh().tempGroup), Members(Bound(2)));
    frame->OnCommand(ID_VIEW_BONE_BINDINGS);
    EXPECT_FALSE(frame->UpdateCommand(ID_VIEW_BONE_BINDINGS).checked);
    EXPECT_EQ(Mesh().tempGroup.Count(), 0);

    // Triangle 20 is not bound to bone 2, yet the command empties that bone: what counts is the
    // selected bone, not the group.
    frame->SetTempGroup(Range(20, 1));
    frame->OnCommand(ID_SKELETON_UNBIND_BONE);
    EXPECT_EQ(Bound(2).Count(), 0);
    EXPECT_EQ(Mesh().tempGroup.Count(), 0);
    EXPECT_EQ(Bound(1).Count(), 4);
    frame->OnCommand(ID_SKELETON_UNBIND_ALL);
    for (int b = 0; b < kBoneCount; ++b)
        EXPECT_EQ(Bound(b).Count(), 0) << b;
}

TEST_F(MainFrameBindings, GuessBindingsDistributesTheSelectionOverTheBones)
{
    frame->DetachModel();
    frame->OnCommand(ID_SKELETON_GUESS_BINDINGS);
    EXPECT_EQ(host.messages, std::vector<std::string>{"No imported mesh to assign."});

    // Tubes round the bones in a model that was moved after import: the
    // guess works where the model stands in the scene.
    auto character = std::make_unique<ModelMesh>();
    characterfixture::BoneTubes tubes = characterfixture::BuildCharacter(frame->model, frame->scene.get());
    character->Assign(Mesh());
    // Shifts the vertices by -30 while the shape is placed at +30 below, so the tubes surround the
    // bones only in scene coordinates. A guess made from the raw vertices would be 30 units off.
    for (int v = 0; v < character->vertexCount; ++v)
        character->vertices[v].x -= 30.0f;
    ShowMesh(*character);
    frame->model.importedModel.Shape()->SetPosition(frame->scene.get(), {30, 0, 0});
    // first holds the triangle at which each bone's tube starts, so a tube runs up to the start of
    // the next one.
    const int thigh = tubes.first[1], calf = tubes.first[2];
    const int foot = tubes.first[3];
    TriangleSet selection = Range(thigh, foot - thigh);  // the left thigh's and calf's tubes
    frame->SetTempGroup(selection);
    Bound(20).SetRange(0, 1);  // an active bone's old binding gives way to its guess

    frame->OnCommand(ID_SKELETON_GUESS_BINDINGS);
    EXPECT_EQ(Members(Mesh().tempGroup), Members(selection));
    EXPECT_EQ(Bound(20).Count(), 0);
    // Each tube goes whole to its bone.
    EXPECT_EQ(Members(Bound(1)), Members(Range(thigh, calf - thigh)));
    EXPECT_EQ(Members(Bound(2)), Members(Range(calf, foot - calf)));
    // Counts the owners of every triangle: exactly one inside the selection and none outside,
    // which also rules out a triangle bound twice.
    for (int t = 0; t < Mesh().triangleCount; ++t) {
        int owners = 0;
        for (int b = 0; b < kBoneCount; ++b)
            owners += Bound(b).Test(t) ? 1 : 0;
        EXPECT_EQ(owners, selection.Test(t) ? 1 : 0) << t;
    }
    EXPECT_EQ(host.LastStatus(), "Ready.");
}

TEST_F(MainFrameBindings, SaveAndLoadBindingsRestoreEveryBone)
{
    // Bone b gets b and b + 1, a different pair for each bone, so sets restored to the wrong bone
    // would show.
    for (int b = 0; b < kBoneCount; ++b)
        Bound(b).SetRange(b, 2);
    host.saveFileAnswers.push_back(PathOf("all.bnd"));
    frame->OnCommand(ID_FILE_SAVE_BINDINGS);
    EXPECT_EQ(host.LastStatus(), "Ready.");
    EXPECT_EQ(std::filesystem::file_size(PathOf("all.bnd")), 10212u);

    // Emptied first, so that the sets found after loading can only have come from the file.
    frame->OnCommand(ID_SKELETON_UNBIND_ALL);
    frame->OnCommand(ID_FILE_LOAD_BINDINGS);  // cancelled
    EXPECT_EQ(Bound(5).Count(), 0);
    host.openFileAnswers.push_back(PathOf("all.bnd"));
    frame->OnCommand(ID_FILE_LOAD_BINDINGS);
    for (int b = 0; b < kBoneCount; ++b)
        EXPECT_EQ(Members(Bound(b)), (std::vector<int>{b, b + 1})) << b;
    EXPECT_EQ(host.LastStatus(), "Ready.");
    EXPECT_TRUE(host.messages.empty());
    // The prompts reach the log as well as the status line.
    std::ifstream log(PathOf("vd.log"));
    // Stream buffer iterators keep white space, so the line break in the text searched for can
    // match.
    std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("Enter a file name to load the bindings from...\n"), std::string::npos);
}
