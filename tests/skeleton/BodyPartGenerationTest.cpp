#include <algorithm>
#include <string>
#include <vector>

#include "MeshFixtures.h"
#include "SkeletonScene.h"
#include "skeleton/GeneratedModelPosing.h"

using meshfixtures::AddTriangle;
using meshfixtures::AddVertex;

// A strip of quads down the left leg from hip to ankle: station k has
// vertices L(k) = 2k and R(k) = 2k + 1, one unit to either side of the leg;
// quad k is triangles 2k = (L(k), R(k), R(k+1)) and 2k + 1 = (L(k), R(k+1), L(k+1)).
class BodyParts : public SkeletonScene {
protected:
    static constexpr int kQuads = 8;
    static int L(int k) { return 2 * k; }
    static int R(int k) { return 2 * k + 1; }

    void SetUp() override
    {
        SkeletonScene::SetUp();
        ModelMesh& mesh = Mesh();
        const Vec3d hip = JointAt(1), ankle = JointAt(3);
        const Vec3d side = Normalize(Cross(ankle - hip, Vec3d(0, 1, 0)));
        for (int k = 0; k <= kQuads; ++k) {
            Vec3d station = hip + (ankle - hip) * (double(k) / kQuads);
            AddVertex(mesh, (station - side).ToFloat());
            AddVertex(mesh, (station + side).ToFloat());
        }
        for (int k = 0; k < kQuads; ++k) {
            AddTriangle(mesh, L(k), R(k), R(k + 1));
            AddTriangle(mesh, L(k), R(k + 1), L(k + 1));
        }
    }

    ModelMesh& Mesh() { return model->importedModel.mesh; }

    void BindQuads(int bone, int first, int count)
    {
        model->bones[bone].boundTriangles.SetRange(2 * first, 2 * count);
    }

    // Shows the mesh as the imported model, named "leg".
    void Import()
    {
        ModelMesh& mesh = Mesh();
        mesh.usedVertices.SetRange(0, mesh.vertexCount);
        auto shape = std::make_unique<C3dImportShape>();
        shape->SetFromMesh(mesh, "leg");
        scene.AddChild(shape.get());
        model->importedModel.SetShape(std::move(shape));
    }

    // The thigh and the calf built with four quads each; then quad 3 moves to
    // the calf and every overwrite is refused: the calf's part vertices now
    // include station 3, which its kept part never held.
    void KeepACalfPartThatMissesAVertex()
    {
        BindQuads(1, 0, 4);
        BindQuads(2, 4, 4);
        Import();
        TriangleSet problem;
        ASSERT_TRUE(model->GenerateBodyParts(problem));
        model->bones[1].boundTriangles.ClearRange(0, 2 * kQuads);
        model->bones[2].boundTriangles.ClearRange(0, 2 * kQuads);
        BindQuads(1, 0, 3);
        BindQuads(2, 3, 5);
        owner.answer = false;
        ASSERT_TRUE(model->GenerateBodyParts(problem));
    }

    // The bones whose part holds vertex v.
    std::vector<int> PartsHolding(int v) const
    {
        std::vector<int> holders;
        for (int b = 0; b < kBoneCount; ++b)
            if (model->bones[b].partVertices.Test(v))
                holders.push_back(b);
        return holders;
    }

    void ExpectGeneratedAsImported(double tolerance)
    {
        const ModelMesh& generated = model->generatedModel.mesh;
        for (int v = 0; v < Mesh().vertexCount; ++v)
            ExpectNear(generated.vertices[v], Mesh().vertices[v], tolerance, "vertex " + std::to_string(v));
    }
};

TEST_F(BodyParts, VerticesSharedByTwoPartsStayWithTheLowerBone)
{
    // The calf's quads above the thigh's, meeting along station 4's edge (the
    // lower bone wins whichever comes first); a foot triangle touches the
    // strip's last station at one vertex only.
    BindQuads(2, 0, 4);
    BindQuads(1, 4, 4);
    int toe = AddVertex(Mesh(), (Vec3d(Mesh().vertices[L(kQuads)]) + Vec3d(3, 0, 0)).ToFloat());
    int heel = AddVertex(Mesh(), (Vec3d(Mesh().vertices[L(kQuads)]) + Vec3d(0, 3, 0)).ToFloat());
    int foot = AddTriangle(Mesh(), L(kQuads), toe, heel);
    model->bones[3].boundTriangles.SetRange(foot, 1);
    Import();

    TriangleSet problem;
    ASSERT_TRUE(model->GenerateBodyParts(problem));
    EXPECT_EQ(problem.Count(), 0);
    EXPECT_EQ(PartsHolding(L(4)), std::vector<int>{1});
    EXPECT_EQ(PartsHolding(R(4)), std::vector<int>{1});
    EXPECT_EQ(PartsHolding(L(kQuads)), std::vector<int>{1});
    EXPECT_EQ(PartsHolding(toe), std::vector<int>{3});
    for (int v = 0; v < Mesh().vertexCount; ++v)
        EXPECT_EQ(PartsHolding(v).size(), 1u) << v;

    // Right after generation the generated model is the imported one.
    ExpectGeneratedAsImported(1e-4);
    ASSERT_NE(model->generatedModel.Shape(), nullptr);
    EXPECT_EQ(model->generatedModel.Shape()->GetName(), "Synthesizedleg");
    const std::vector<std::string>& lines = owner.logLines;
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.rfind("Checking edges common to '", 0) == 0; }),
              37 * 36);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Checking edges common to 'left thigh' and 'left calf'..."),
              lines.end());
    EXPECT_EQ(lines.back(), "Part generation completed (View Generated Model).");
}

TEST_F(BodyParts, AnUnboundSeamTriangleHangsOnTheBoneHoldingTwoOfItsCorners)
{
    BindQuads(1, 0, 4);
    BindQuads(2, 5, 3);  // quad 4 bound to nothing
    Import();
    TriangleSet problem;
    ASSERT_TRUE(model->GenerateBodyParts(problem));
    EXPECT_EQ(PartsHolding(L(4)), std::vector<int>{1});
    EXPECT_EQ(PartsHolding(R(5)), std::vector<int>{2});
    EXPECT_EQ(PartsHolding(L(5)), std::vector<int>{2});
    ExpectGeneratedAsImported(1e-4);
}

TEST_F(BodyParts, AnUnboundTriangleWithOneCornerOnEachOfThreePartsIsAProblem)
{
    // Thigh and calf hold the whole strip and a foot triangle hangs off the
    // calf's last station. The loose triangle touches each of the three parts
    // at one corner only, so no part holds two of its corners.
    BindQuads(1, 0, 4);
    BindQuads(2, 4, 4);
    int toe = AddVertex(Mesh(), (Vec3d(Mesh().vertices[R(kQuads)]) + Vec3d(3, 0, 0)).ToFloat());
    int heel = AddVertex(Mesh(), (Vec3d(Mesh().vertices[R(kQuads)]) + Vec3d(0, 3, 0)).ToFloat());
    int foot = AddTriangle(Mesh(), R(kQuads), toe, heel);
    model->bones[3].boundTriangles.SetRange(foot, 1);
    int loose = AddTriangle(Mesh(), L(0), L(kQuads), toe);
    Import();

    TriangleSet problem;
    EXPECT_FALSE(model->GenerateBodyParts(problem));
    EXPECT_EQ(problem.Count(), 1);
    EXPECT_TRUE(problem.Test(loose));
}

TEST_F(BodyParts, APoseMovesEveryPartRigidlyWithItsBone)
{
    BindQuads(1, 0, 4);
    BindQuads(2, 4, 4);
    Import();
    TriangleSet problem;
    ASSERT_TRUE(model->GenerateBodyParts(problem));

    // Each vertex in the frame of its bone's tube, before the pose.
    std::vector<Vec3d> local(Mesh().vertexCount);
    std::vector<int> boneOf(Mesh().vertexCount, kNoBone);
    for (int v = 0; v < Mesh().vertexCount; ++v) {
        boneOf[v] = PartsHolding(v).at(0);
        local[v] = model->bones[boneOf[v]].Shape()->InverseTransform(Vec3d(Mesh().vertices[v]));
    }
    PoseRecord pose;
    model->CapturePose(pose, 0);
    pose.boneAngles[1][0] += 0.3;
    pose.boneAngles[1][2] += 0.4;
    pose.boneAngles[2][2] += 0.8;
    // The calf's rest reference points: its start and one unit along it.
    Vector3* reference = model->referenceSkeleton.points + 3 * 2;
    reference[0] = {0, 0, 0};
    reference[1] = {1, 0, 0};
    model->ApplyPose(pose);
    const Vec3d knee = JointAt(2), ankle = JointAt(3);
    auto poseAxes = [](const Vec3d& v) { return Vec3d(-v.x, v.y, v.z); };
    ExpectNear(reference[0], poseAxes(knee), 1e-4, "origin");
    ExpectNear(Vec3d(reference[1]) - Vec3d(reference[0]), poseAxes(Normalize(ankle - knee)), 1e-4, "direction");
    C3dShape* shown = model->generatedModel.Shape();
    const ModelMesh& generated = model->generatedModel.mesh;
    double moved = 0.0;
    for (int v = 0; v < Mesh().vertexCount; ++v) {
        Vec3d expected = model->bones[boneOf[v]].Shape()->Transform(local[v]);
        ExpectNear(generated.vertices[v], expected, 1e-3, "vertex " + std::to_string(v));
        moved = std::max(moved, Length(Vec3d(generated.vertices[v]) - Vec3d(Mesh().vertices[v])));
    }
    EXPECT_GT(moved, 3.0);

    // While exporting with the view off the mesh follows but the shape stays.
    model->exporting = 1;
    pose.boneAngles[2][2] -= 0.8;
    Vector3 before = generated.vertices[R(kQuads)];
    model->ApplyPose(pose);
    EXPECT_NE(generated.vertices[R(kQuads)], before);
    EXPECT_EQ(model->generatedModel.Shape(), shown);
}

// Built again in the pose the parts were made in (the export's way), a part
// of unchanged vertices stays without a question; a part whose vertices
// changed, or any part of a mesh that moved, is asked about.
TEST_F(BodyParts, RebuildingInTheBuiltPoseAsksOnlyAboutPartsThatWouldChange)
{
    BindQuads(1, 0, 4);
    BindQuads(2, 4, 4);
    Import();
    TriangleSet problem;
    ASSERT_TRUE(model->GenerateBodyParts(problem));
    const std::vector<Vector3> generated(model->generatedModel.mesh.vertices,
                                         model->generatedModel.mesh.vertices + model->generatedModel.mesh.vertexCount);

    ASSERT_TRUE(model->GenerateBodyParts(problem, /*inBuiltPose=*/true));
    EXPECT_TRUE(owner.questions.empty());
    EXPECT_TRUE(std::equal(generated.begin(), generated.end(), model->generatedModel.mesh.vertices));

    model->bones[2].boundTriangles.ClearRange(0, 2 * kQuads);
    BindQuads(2, 4, 3);
    BindQuads(1, 7, 1);
    ASSERT_TRUE(model->GenerateBodyParts(problem, true));
    EXPECT_EQ(owner.questions, (std::vector<std::string>{"OK to overwrite 'left thigh'?",
                                                         "OK to overwrite 'left calf'?"}));

    owner.questions.clear();
    model->importedModel.Shape()->SetPosition(model->sceneFrame, Vector3{0, 0, 1});
    ASSERT_TRUE(model->GenerateBodyParts(problem, true));
    EXPECT_EQ(owner.questions.size(), 2u);
}

TEST_F(BodyParts, AKeptPartPosesOnlyTheVerticesItWasBuiltFrom)
{
    ASSERT_NO_FATAL_FAILURE(KeepACalfPartThatMissesAVertex());
    EXPECT_EQ(owner.questions, (std::vector<std::string>{"OK to overwrite 'left thigh'?",
                                                         "OK to overwrite 'left calf'?"}));
    EXPECT_EQ(PartsHolding(L(4)), std::vector<int>{2});
    ExpectGeneratedAsImported(1e-4);
}

// An export poses the generated model with the bones' vertices found once;
// the model and the reference points must come out as a full update leaves
// them, to the last bit, also for a kept part that holds fewer vertices than
// its bone's part now has.
TEST_F(BodyParts, APosingMadeOnceMovesTheModelAsTheFullUpdateDoes)
{
    ASSERT_NO_FATAL_FAILURE(KeepACalfPartThatMissesAVertex());

    model->exporting = 1;
    const ReferenceSkeleton rest = model->referenceSkeleton;
    const GeneratedModelPosing posing(*model);
    PoseRecord pose;
    model->CapturePose(pose, 0);
    for (int step = 0; step < 6; ++step) {
        pose.boneAngles[1][0] += 0.3;
        pose.boneAngles[2][2] -= 0.25 * step;
        pose.boneOrigins[8][1] += 1.5;  // the root moves; with step 3 the thigh grows too
        if (step == 3)
            pose.boneOrigins[2][2] += 2.0;
        model->referenceSkeleton = rest;
        model->ApplyPose(pose);
        const std::vector<Vector3> updated(model->generatedModel.mesh.vertices,
                                           model->generatedModel.mesh.vertices + Mesh().vertexCount);
        const ReferenceSkeleton updatedPoints = model->referenceSkeleton;

        model->referenceSkeleton = rest;
        model->ApplyPose(pose, posing);
        const ModelMesh& generated = model->generatedModel.mesh;
        for (int v = 0; v < Mesh().vertexCount; ++v)
            EXPECT_EQ(generated.vertices[v], updated[static_cast<std::size_t>(v)]) << "step " << step << ", vertex " << v;
        for (int p = 0; p < ReferenceSkeleton::kPointCount; ++p)
            EXPECT_EQ(model->referenceSkeleton.points[p], updatedPoints.points[p]) << "step " << step << ", point " << p;

        // An export's frame: the same reference points, and the same vertices
        // (x negated back) placed by the motions returned. The skeleton is
        // the pose's own size, so the export poses it as the pose stands.
        model->referenceSkeleton = rest;
        const BoneLengths own = PoseBoneLengths(pose);
        const BoneMotions motions = model->ApplyPoseForExport(pose, posing, own);
        for (int p = 0; p < ReferenceSkeleton::kPointCount; ++p)
            EXPECT_EQ(model->referenceSkeleton.points[p], updatedPoints.points[p]) << "step " << step << ", point " << p;
        int placed = 0;
        posing.PlaceVertices(motions, [&](int v, const Vec3d& w) {
            const Vector3& expected = updated[static_cast<std::size_t>(v)];
            EXPECT_EQ((Vector3{-static_cast<float>(w.x), static_cast<float>(w.y), static_cast<float>(w.z)}), expected)
                << "step " << step << ", vertex " << v;
            ++placed;
        });
        EXPECT_GT(placed, 0);
    }
}
