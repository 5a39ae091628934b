/*
 * Checks how bound triangles of an imported mesh become body parts and a generated model. Bindings
 * are set on the bones, directly or through the bind command, and then MakePoseable or its menu
 * command runs. On failure the temporary group holds the triangles at fault and no bone has a body
 * part. On success the generated shape joins the scene but stays disabled until the view command
 * swaps it with the imported model.
 */
#include <algorithm>
#include <functional>
#include <utility>

#include "ModelFrameFixture.h"

using namespace meshfixtures;

namespace {

// One text covers several causes, so the tests tell them apart by the triangles left selected.
const char kFailure[] =
    "Generation failed - either some triangles are assigned to more than one bone, or some vertices are not "
    "assigned to any bone. The selected triangles indicate the problem area.";

}  // namespace

class MainFrameGeneration : public ModelFrameTest {
protected:
    void SetUp() override
    {
        ModelFrameTest::SetUp();
        Start();
    }

    // Returns a reference, so the tests change the bindings of the frame's own model.
    Bone& BoneAt(int b) { return frame->model.bones[b]; }
};

TEST_F(MainFrameGeneration, MakePoseableNeedsBindingsAndAModel)
{
    ShowMesh(*MakeBox());
    // Binds the whole box first, so that Unbind All has something to remove.
    BoneAt(1).boundTriangles.SetRange(0, 12);
    frame->OnCommand(ID_SKELETON_UNBIND_ALL);
    EXPECT_FALSE(frame->MakePoseable());
    EXPECT_EQ(host.messages, std::vector<std::string>{"Please bind part of the mesh to at least one bone."});

    // Bound, but the model is gone: nothing to cut parts from, nothing selected.
    BoneAt(1).boundTriangles.SetRange(0, 12);
    // Triangle 3 is selected beforehand, so the empty selection expected at the end shows that the
    // failure cleared it.
    frame->SetTempGroup(Range(3, 1));
    frame->DetachModel();
    EXPECT_FALSE(frame->MakePoseable());
    // The list still holds the message from the first call; the second call adds two, the specific
    // cause and then the general failure.
    EXPECT_EQ(host.messages, (std::vector<std::string>{"Please bind part of the mesh to at least one bone.",
                                                       "No imported mesh to generate parts from.", kFailure}));
    EXPECT_EQ(Mesh().tempGroup.Count(), 0);
    EXPECT_FALSE(BoneAt(1).HasBodyPart());
}

TEST_F(MainFrameGeneration, AFailedGenerationSelectsThePlaceOfTheProblem)
{
    struct Case {
        const char* name;
        std::function<void(ModelMesh&)> build;
        std::vector<std::pair<int, int>> bindings;  // bone, triangle
        std::vector<int> selected;
        bool partVerticesKept;
    };
    // In the first case triangle 3 belongs to bones 1 and 5, and the failure leaves the part
    // vertices as they were. In the other two cases the old part vertices are gone by the time the
    // failure is reported.
    const Case cases[] = {
        {"a triangle bound to two bones",
         [](ModelMesh& mesh) { AddBox(mesh); },
         {{1, 0}, {1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}, {1, 6}, {1, 7}, {1, 8}, {1, 9}, {1, 10}, {1, 11}, {5, 3}},
         {3},
         true},
        {"an unbound triangle on three bones",
         [](ModelMesh& mesh) {
             for (int k = 0; k < 3; ++k)
                 AddLooseTriangle(mesh, {3.0f * k, 0, 0}, {3.0f * k + 1, 0, 0}, {3.0f * k, 1, 0});
             // Takes one corner from each loose triangle: they own vertices 0-2, 3-5 and 6-8, so
             // 0, 3 and 6 lie on bones 1, 2 and 3.
             AddTriangle(mesh, 0, 3, 6);
         },
         {{1, 0}, {2, 1}, {3, 2}},
         {3},
         false},
        {"a vertex on no part",
         [](ModelMesh& mesh) {
             for (const Vector3& v : {Vector3{0, 0, 0}, Vector3{1, 0, 0}, Vector3{0, 1, 0}, Vector3{1, 1, 1}})
                 AddVertex(mesh, v);
             // Bone 1 gets this triangle and with it vertices 0, 1 and 2. Triangles 1 and 2 both
             // use vertex 3, so both are expected in the selection.
             AddTriangle(mesh, 0, 1, 2);
             AddTriangle(mesh, 1, 2, 3);  // hangs on the bone by an edge,
             AddTriangle(mesh, 0, 1, 3);  // but vertex 3 is on no part
         },
         {{1, 0}},
         {1, 2},
         false},
    };
    for (const Case& c : cases) {
        auto mesh = std::make_unique<ModelMesh>();
        c.build(*mesh);
        ShowMesh(*mesh);
        // Bindings live in the bones, so those of the previous case must go before the new ones
        // are set.
        frame->OnCommand(ID_SKELETON_UNBIND_ALL);
        for (auto [bone, triangle] : c.bindings)
            BoneAt(bone).boundTriangles.SetRange(triangle, 1);
        BoneAt(1).partVertices.Clear();
        // Vertex 100 lies beyond the vertices of these small meshes. It serves as a marker: if it
        // is still set afterwards, the bone's part vertices were not rebuilt.
        BoneAt(1).partVertices.SetRange(100, 1);
        host.messages.clear();

        EXPECT_FALSE(frame->MakePoseable()) << c.name;
        EXPECT_EQ(host.messages, std::vector<std::string>{kFailure}) << c.name;
        EXPECT_EQ(host.LastStatus(), "Generation failed.") << c.name;
        EXPECT_EQ(Members(Mesh().tempGroup), c.selected) << c.name;
        EXPECT_EQ(BoneAt(1).partVertices.Test(100), c.partVerticesKept) << c.name;
        for (const Bone& bone : frame->model.bones)
            EXPECT_FALSE(bone.HasBodyPart()) << c.name << ", bone " << bone.index;
        EXPECT_EQ(frame->model.generatedModel.Shape(), nullptr) << c.name;
    }
}

TEST_F(MainFrameGeneration, MakePoseableBuildsTheModelThatTheGeneratedViewShows)
{
    frame->OnCommand(ID_VIEW_GENERATED_MODEL);
    EXPECT_EQ(host.messages, std::vector<std::string>{"No model has been generated yet."});
    EXPECT_FALSE(frame->UpdateCommand(ID_VIEW_GENERATED_MODEL).checked);

    // A box round the left calf, bound to it.
    BoxOptions box;
    // Halfway between joints 2 and 3, the two ends of the calf.
    box.centre = ((JointAt(2) + JointAt(3)) * 0.5).ToFloat();
    ShowMesh(*MakeBox(box));
    frame->SetTempGroup(Range(0, 12));
    frame->Select(BoneAt(2).Shape());
    frame->OnCommand(ID_SKELETON_BIND_TO_BONE);
    // The count before the command is the index of the first status line the command adds.
    const size_t before = host.statusLines.size();
    frame->OnCommand(ID_MODEL_MAKE_POSEABLE);
    // The one message is the earlier refusal of the view, so a successful generation shows none.
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.statusLines.at(before), "Generating body parts - please be patient...");
    EXPECT_EQ(host.LastStatus(), "Generation compete.");
    EXPECT_EQ(BoneAt(2).mesh.vertexCount, 8);

    C3dShape* generated = frame->model.generatedModel.Shape();
    ASSERT_NE(generated, nullptr);
    const std::vector<C3dShape*>& shapes = frame->scene->Shapes();
    EXPECT_NE(std::find(shapes.begin(), shapes.end(), generated), shapes.end());
    EXPECT_EQ(frame->model.generatedModel.enabled, 0);
    // The two enabled flags swap with each use of the command, so one model is shown at a time.
    frame->OnCommand(ID_VIEW_GENERATED_MODEL);
    EXPECT_TRUE(frame->UpdateCommand(ID_VIEW_GENERATED_MODEL).checked);
    EXPECT_EQ(frame->model.generatedModel.enabled, 1);
    EXPECT_EQ(frame->model.importedModel.enabled, 0);
    frame->OnCommand(ID_VIEW_GENERATED_MODEL);
    EXPECT_EQ(frame->model.generatedModel.enabled, 0);
    EXPECT_EQ(frame->model.importedModel.enabled, 1);
    EXPECT_EQ(host.messages.size(), 1u);

    // Selected it shows red (its colour times its texture), then blue again.
    frame->OnCommand(ID_VIEW_GENERATED_MODEL);
    // Reads the colours afresh at each call, through the shape pointer taken above; switching the
    // view and selecting must therefore keep that same shape.
    auto shown = [&] {
        C3dColor colour = generated->FaceColor(0);
        C3dColor texture = generated->FaceTexture(0)->SolidColor();
        return C3dColor{colour.r * texture.r, colour.g * texture.g, colour.b * texture.b};
    };
    frame->Select(generated);
    EXPECT_EQ(shown(), (C3dColor{1, 0, 0}));
    frame->Select(nullptr);
    EXPECT_EQ(shown(), (C3dColor{0, 0, 1}));
}
