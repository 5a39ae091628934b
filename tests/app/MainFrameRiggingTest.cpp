/*
 * Fits the skeleton to a generated humanoid and binds its triangles through the frame's commands
 * and methods. The fixture keeps an untouched character with known joints and height, shows a
 * turned or scaled copy of it as the imported model, and the tests compare the frame's result with
 * the original. Questions are answered in advance through the host, which also records questions,
 * messages and status lines for checking. A refused or cancelled fit must leave the skeleton where
 * it was, so those tests take a snapshot of the joints first.
 */
#include <algorithm>

#include "HumanoidFamily.h"
#include "ModelFrameFixture.h"
#include "rigging/AxisTurn.h"
#include "rigging/TriangleSoup.h"

namespace {

// The sample character, lying on its back as a file might hold it: up along
// -x, facing +z.
const AxisTurn kLying = AxisTurn::Mapping(2, 1, 0, -1, 0, -1, 2, 1, 1);

}  // namespace

class MainFrameRigging : public ModelFrameTest {
protected:
    void SetUp() override
    {
        ModelFrameTest::SetUp();
        Start();
    }

    // Shows the character turned by `placed`, as if opened from `file`.
    void ShowCharacter(const AxisTurn& placed, const std::string& file)
    {
        // Work on a copy: character.mesh stays upright as the expected result that the tests
        // compare with.
        auto mesh = std::make_unique<ModelMesh>(*character.mesh);
        for (int v = 0; v < mesh->vertexCount; ++v)
            mesh->vertices[v] = placed.Apply(Vec3d(mesh->vertices[v])).ToFloat();
        ShowMesh(*mesh);
        // ShowMesh reads no file, so the path is set by hand. Its extension decides what the fit
        // offers: \"character.obj\" brings the mirror question, \"character.x\" does not.
        frame->modelPath = file;
        // Cleared because one frame may show the character several times; a mirror accepted in an
        // earlier round must not count for the new mesh.
        frame->modelMirrored = 0;
    }

    Vec3d JointAt(int j) { return frame->model.joints[j].Shape()->GetPosition(frame->scene.get()); }

    std::vector<Vec3d> Joints()
    {
        std::vector<Vec3d> all;
        for (int j = 0; j < kJointCount; ++j)
            all.push_back(JointAt(j));
        return all;
    }

    // Returns a copy, so a list taken before a command still holds the old coordinates after the
    // mesh has been changed in place.
    std::vector<Vector3> Vertices() { return {Mesh().vertices, Mesh().vertices + Mesh().vertexCount}; }

    humanoidfamily::Character character = humanoidfamily::Build({"sample"});
};

TEST_F(MainFrameRigging, TheCommandsComeAfterTheSkeletonsOthersAndNeedAModel)
{
    const std::vector<CommandInfo>& table = CommandTable();
    // Gives the position in the table, or the table's size when the id is missing.
    auto at = [&](int id) {
        return std::find_if(table.begin(), table.end(), [&](const CommandInfo& c) { return c.id == id; }) -
               table.begin();
    };
    EXPECT_EQ(at(ID_SKELETON_FIT_TO_MODEL), at(ID_SKELETON_RESTORE_DEFAULTS) + 1);
    EXPECT_EQ(at(ID_SKELETON_BIND_REMAINING), at(ID_SKELETON_FIT_TO_MODEL) + 1);
    EXPECT_STREQ(FindCommand(ID_SKELETON_FIT_TO_MODEL)->menu, "&Skeleton");

    EXPECT_FALSE(frame->UpdateCommand(ID_SKELETON_FIT_TO_MODEL).enabled);
    EXPECT_FALSE(frame->UpdateCommand(ID_SKELETON_BIND_REMAINING).enabled);
    const std::vector<Vec3d> before = Joints();
    // Called directly, past the disabled commands, to check that the methods themselves refuse and
    // report when there is no mesh.
    EXPECT_FALSE(frame->FitSkeletonToModel({}));
    EXPECT_FALSE(frame->BindRemainingTriangles());
    EXPECT_EQ(host.messages, (std::vector<std::string>{"No imported mesh to fit the skeleton to.",
                                                       "No imported mesh to assign."}));
    EXPECT_EQ(Joints(), before);
}

// A lying character from a left-handed file: the frame asks before turning
// it; No leaves model and skeleton as they were, Yes turns the model with
// the model transforms and drags every joint into it.
TEST_F(MainFrameRigging, TurnsALyingModelUprightWhenTheUserAgreesAndFitsIt)
{
    ShowCharacter(kLying, "character.x");
    ASSERT_TRUE(frame->UpdateCommand(ID_SKELETON_FIT_TO_MODEL).enabled);
    const std::vector<Vec3d> before = Joints();
    const std::vector<Vector3> lying = Vertices();

    host.yesNoAnswers = {false};
    frame->OnCommand(ID_SKELETON_FIT_TO_MODEL);
    ASSERT_EQ(host.questions.size(), 1u);
    EXPECT_EQ(host.questions[0],
              "The model lies on its back. Turn it upright to face the front view (Rotate Y, Rotate X, Rotate X) "
              "before fitting the skeleton?");
    EXPECT_EQ(Joints(), before);
    EXPECT_EQ(Vertices(), lying);
    EXPECT_EQ(host.LastStatus(), "Fit To Model cancelled; the model and the skeleton are as they were.");

    host.yesNoAnswers = {true};
    frame->OnCommand(ID_SKELETON_FIT_TO_MODEL);
    // The list is not cleared between the runs, so 2 means one question per run: the .x file
    // brings no mirror question on top.
    EXPECT_EQ(host.questions.size(), 2u);
    EXPECT_TRUE(host.messages.empty());
    // Compared exactly, with no tolerance: the turn has to undo kLying completely and without
    // rounding.
    for (int v = 0; v < character.mesh->vertexCount; ++v)
        ASSERT_EQ(Mesh().vertices[v], character.mesh->vertices[v]) << v;
    for (int j = 0; j < kJointCount; ++j)
        EXPECT_LT(Length(JointAt(j) - character.joints[j]), 0.03 * character.height) << JointNames[j];
    // The stored bone lengths must agree with the distances between the moved joints, or the bones
    // would no longer span them.
    for (int b = 0; b < kBoneCount; ++b)
        EXPECT_NEAR(frame->model.BoneLength(b),
                    Length(JointAt(BoneJointTable[b][1]) - JointAt(BoneJointTable[b][0])), 1e-3);
    const std::string fitted = host.LastStatus();
    // rfind with position 0 can match only at the very start, so this is a \"starts with\" test.
    EXPECT_EQ(fitted.rfind("Skeleton fitted to a body ", 0), 0u) << fitted;
    // The prefix is 26 characters long, so the substring begins at the number; stod stops at the
    // first character that is not part of it.
    EXPECT_NEAR(std::stod(fitted.substr(26)), character.height, 0.02 * character.height) << fitted;
}

// A model from a right-handed file is offered a mirror; the flip leaves its
// triangles facing outward. Declining keeps it as it is.
TEST_F(MainFrameRigging, OffersToMirrorARightHandedModel)
{
    for (bool mirror : {true, false}) {
        ShowCharacter(AxisTurn::Identity(), "character.obj");
        // Both rounds use the same host, so the first round's question has to go before the count
        // of 1 can hold again.
        host.questions.clear();
        host.yesNoAnswers = {mirror};
        frame->OnCommand(ID_SKELETON_FIT_TO_MODEL);
        ASSERT_EQ(host.questions.size(), 1u);
        EXPECT_EQ(host.questions[0].rfind("This model comes from a right-handed tool", 0), 0u);
        const Vector3 v = Mesh().vertices[0], original = character.mesh->vertices[0];
        EXPECT_EQ(v.y, mirror ? -original.y : original.y);
        EXPECT_EQ(v.x, original.x);
        // Negating y alone turns the triangles inside out and makes the signed volume negative. It
        // stays positive only if the corner order is reversed as well.
        EXPECT_GT(TriangleSoup::FromMesh(Mesh()).SignedVolume(), 0);
        EXPECT_EQ(frame->modelMirrored, mirror ? 1 : 0);
    }
}

// A figure far larger than the camera views show is brought into view.
TEST_F(MainFrameRigging, BringsAHugeFigureIntoView)
{
    // Makes the figure 500 units tall whatever the sample's own height, which is where the 500 in
    // the camera check comes from.
    const double scale = 500.0 / character.height;
    auto mesh = std::make_unique<ModelMesh>(*character.mesh);
    for (int v = 0; v < mesh->vertexCount; ++v)
        mesh->vertices[v] = (Vec3d(mesh->vertices[v]) * scale).ToFloat();
    ShowMesh(*mesh);
    frame->modelPath = "giant.x";
    ASSERT_TRUE(frame->FitSkeletonToModel({false, CMainFrame::Handedness::FromFile}));
    // Back along the front view's line of sight from the middle of the model.
    Vec3d low, high;
    ASSERT_TRUE(TriangleSoup::FromMesh(Mesh()).Bounds(low, high));
    const Vec3d camera = frame->scene->Camera().GetPosition(frame->scene.get());
    const Vec3d centre = (low + high) * 0.5;
    // View 0 looks along +x, so the camera stands at a smaller x than the model: 1.3 * 500 = 650
    // units back from the centre, give or take 13.
    EXPECT_NEAR(camera.x, centre.x - 1.3 * 500, 0.02 * 1.3 * 500);
    EXPECT_NEAR(camera.y, centre.y, 0.01);
    EXPECT_NEAR(camera.z, centre.z, 0.01);
    // The camera line is last but one, since the fit reports its own result after it.
    EXPECT_EQ(host.statusLines[host.statusLines.size() - 2], "Moved the camera to show the whole model.");
}

TEST_F(MainFrameRigging, SaysWhyAModelCannotBeFittedAndLeavesTheSkeletonAlone)
{
    // A cube has no legs and no neck, so the fit finds nothing to hold on to.
    OpenCube();
    const std::vector<Vec3d> before = Joints();
    EXPECT_FALSE(frame->FitSkeletonToModel({false, CMainFrame::Handedness::Left}));
    EXPECT_EQ(host.messages,
              (std::vector<std::string>{
                  "Can't fit the skeleton to this model: it shows neither two legs nor a head on a neck."}));
    EXPECT_EQ(Joints(), before);
}

// Fit, guess, bind what is left: every triangle ends up bound and the
// model becomes poseable without a hand's touch.
TEST_F(MainFrameRigging, AfterTheGuessBindRemainingLeavesNothingForMakePoseable)
{
    ShowCharacter(AxisTurn::Identity(), "character.x");
    ASSERT_TRUE(frame->FitSkeletonToModel({false, CMainFrame::Handedness::FromFile}));
    // No triangles are active yet, so the command only asks for a group. That message stays in the
    // list and is the one counted at the end.
    frame->OnCommand(ID_SKELETON_BIND_REMAINING);
    EXPECT_EQ(host.messages, (std::vector<std::string>{"Please activate a group of triangles first."}));

    frame->SetTempGroup(Range(0, Mesh().triangleCount));
    frame->OnCommand(ID_SKELETON_GUESS_BINDINGS);
    frame->OnCommand(ID_SKELETON_BIND_REMAINING);
    // A union counts a triangle bound to several bones once, so reaching triangleCount means that
    // none is left out.
    TriangleSet bound;
    for (const Bone& bone : frame->model.bones)
        bound.Union(bone.boundTriangles);
    EXPECT_EQ(bound.Count(), Mesh().triangleCount);
    EXPECT_EQ(host.LastStatus().rfind("Bound ", 0), 0u) << host.LastStatus();
    EXPECT_TRUE(frame->MakePoseable());
    EXPECT_EQ(host.messages.size(), 1u);
}
