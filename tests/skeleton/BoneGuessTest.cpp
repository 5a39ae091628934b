#include <algorithm>
#include <vector>

#include "CharacterFixture.h"
#include "MeshFixtures.h"
#include "SkeletonScene.h"

using characterfixture::AddTube;
using meshfixtures::AddLooseTriangle;
using meshfixtures::AddTriangle;
using meshfixtures::AddVertex;
using meshfixtures::AllTriangles;
using meshfixtures::Members;

namespace {

// Only the left leg's mesh node: thigh, calf and foot are active, the left
// pelvis is a connector.
void LeftLegOnly(SkeletonModel& model)
{
    int switches[kMeshNodeCount] = {};
    switches[14] = 1;
    model.SetActiveMeshNodes(switches);
}

// The lowest and highest corner of triangle t measured along `axis` from `origin`.
void Extent(const ModelMesh& mesh, int t, const Vec3d& origin, const Vec3d& axis, double& low, double& high)
{
    low = 1e30;
    high = -1e30;
    for (int k = 1; k <= 3; ++k) {
        double s = Dot(Vec3d(mesh.vertices[mesh.faces[4 * t + k]]) - origin, axis);
        low = std::min(low, s);
        high = std::max(high, s);
    }
}

// A unit direction square to `axis`.
Vec3d Across(const Vec3d& axis)
{
    Vec3d side = Cross(axis, Vec3d(0, 1, 0));
    return Normalize(Length(side) > 0.1 ? side : Cross(axis, Vec3d(1, 0, 0)));
}

}  // namespace

class BoneGuess : public SkeletonScene {
protected:
    ModelMesh& Mesh() { return model->importedModel.mesh; }
};

TEST_F(BoneGuess, TheKneePlaneSeparatesThighFromCalf)
{
    LeftLegOnly(*model);
    const Vec3d hip = JointAt(1), knee = JointAt(2), ankle = JointAt(3);
    const Vec3d up = Normalize(hip - knee);
    ASSERT_NEAR(Length(Cross(up, Normalize(knee - ankle))), 0.0, 1e-5) << "the default leg is straight";
    // One tube from hip to ankle; the knee lies inside a segment, not on a ring.
    AddTube(Mesh(), hip, ankle, 1.5, 6, 10);

    TriangleSet thigh, calf;
    ASSERT_TRUE(model->InitialBoneGuess(thigh, AllTriangles(Mesh()), 1));
    ASSERT_TRUE(model->InitialBoneGuess(calf, AllTriangles(Mesh()), 2));
    const double calfLength = Length(knee - ankle);
    int above = 0, below = 0;
    for (int t = 0; t < Mesh().triangleCount; ++t) {
        double low = 0, high = 0;
        Extent(Mesh(), t, knee, up, low, high);
        if (low > 0.0) {
            ++above;
            EXPECT_TRUE(thigh.Test(t)) << t;
            EXPECT_FALSE(calf.Test(t)) << t;
        }
        if (high < 0.0) {
            ++below;
            EXPECT_FALSE(thigh.Test(t)) << t;
            // Clear of the (slanted) ankle plane.
            if (low > -(calfLength - 3.0)) {
                EXPECT_TRUE(calf.Test(t)) << t;
            }
        }
    }
    EXPECT_GT(above, 30);
    EXPECT_GT(below, 30);
}

TEST_F(BoneGuess, ABoneLeadingNowhereReachesAThirdOfItsLengthPastItsEnd)
{
    LeftLegOnly(*model);
    const Vec3d ankle = JointAt(3), toes = JointAt(4);
    const Vec3d foot = toes - ankle;
    // Twice the foot's length, rings at every tenth of it.
    AddTube(Mesh(), ankle, ankle + foot * 2.0, 1.0, 6, 20);

    TriangleSet guess;
    ASSERT_TRUE(model->InitialBoneGuess(guess, AllTriangles(Mesh()), 3));
    const Vec3d along = foot * (1.0 / Dot(foot, foot));  // in foot lengths
    int inside = 0, beyond = 0;
    for (int t = 0; t < Mesh().triangleCount; ++t) {
        double low = 0, high = 0;
        Extent(Mesh(), t, ankle, along, low, high);
        if (low > 0.55 && high < 1.31) {
            ++inside;
            EXPECT_TRUE(guess.Test(t)) << t;
        }
        if (low > 1.39) {
            ++beyond;
            EXPECT_FALSE(guess.Test(t)) << t;
        }
    }
    EXPECT_GT(inside, 50);
    EXPECT_GT(beyond, 50);
}

TEST_F(BoneGuess, OnlyTrianglesSeenFirstAndFacingAwayAreTaken)
{
    LeftLegOnly(*model);
    const Vec3d hip = JointAt(1), knee = JointAt(2);
    const Vec3d middle = (hip + knee) * 0.5;
    const Vec3d out = Across(Normalize(knee - hip));
    const Vec3d along = Normalize(knee - hip), sideways = Cross(out, along);

    // A patch out beside the thigh, facing away from it: seen and taken alone.
    const Vec3d p = middle + out * 4.0;
    int patch = AddLooseTriangle(Mesh(), (p + along * 0.5).ToFloat(), (p + sideways * 0.5).ToFloat(),
                                 (p - (along + sideways) * 0.5).ToFloat());
    if (Dot(meshfixtures::TriangleNormal(Mesh(), patch), out) < 0.0)
        Mesh().FlipTriangle(patch);
    TriangleSet guess;
    ASSERT_TRUE(model->InitialBoneGuess(guess, AllTriangles(Mesh()), 1));
    EXPECT_EQ(Members(guess), std::vector<int>{patch});

    // A tube round the thigh hides it; one wall triangle turned inward is
    // seen but faces the bone.
    int first = AddTube(Mesh(), hip, knee, 1.5, 6, 4);
    int inward = first + 24;  // a wall triangle of the third segment
    Mesh().FlipTriangle(inward);
    ASSERT_TRUE(model->InitialBoneGuess(guess, AllTriangles(Mesh()), 1));
    EXPECT_FALSE(guess.Test(patch));
    EXPECT_FALSE(guess.Test(inward));
    EXPECT_TRUE(guess.Test(inward + 1));
    EXPECT_TRUE(guess.Test(first));

    // Nothing to choose from: false, and the set keeps what it held.
    TriangleSet kept;
    kept.SetRange(7, 1);
    EXPECT_FALSE(model->InitialBoneGuess(kept, TriangleSet(), 1));
    EXPECT_EQ(Members(kept), std::vector<int>{7});
}

TEST_F(BoneGuess, GrowthTakesOnlyTrianglesWhoseAssignedNeighboursShareOneBone)
{
    // A strip t0 | t1 | t2 | t3, each sharing an edge with the next.
    ModelMesh& mesh = Mesh();
    for (int i = 0; i < 6; ++i)
        AddVertex(mesh, {float(i / 2), float(i % 2), 0.0f});
    AddTriangle(mesh, 0, 2, 1);
    AddTriangle(mesh, 1, 2, 3);
    AddTriangle(mesh, 2, 4, 3);
    AddTriangle(mesh, 3, 4, 5);
    model->bones[1].boundTriangles.SetRange(0, 1);
    model->bones[5].boundTriangles.SetRange(2, 1);
    TriangleSet assigned, pool;
    assigned.SetRange(0, 1);
    assigned.SetRange(2, 1);
    pool.SetRange(1, 1);
    pool.SetRange(3, 1);
    EXPECT_EQ(model->ClaimableTriangle(1, assigned, pool), -1);  // t1 touches bones 1 and 5
    EXPECT_EQ(model->ClaimableTriangle(5, assigned, pool), 3);

    // Only the first five neighbours count: five fins on t's first edge
    // belong to bone 1, the triangle on its second edge to bone 5.
    mesh.Reset();
    for (const Vector3& v : {Vector3{0, 0, 0}, Vector3{1, 0, 0}, Vector3{0, 1, 0}, Vector3{1, 1, 0}})
        AddVertex(mesh, v);
    int t = AddTriangle(mesh, 0, 1, 2);
    TriangleSet fins;
    for (int k = 0; k < 5; ++k) {
        int apex = AddVertex(mesh, {0.5f, -1.0f, float(k)});
        fins.SetRange(AddTriangle(mesh, 1, 0, apex), 1);
    }
    int other = AddTriangle(mesh, 2, 1, 3);
    model->bones[1].boundTriangles = fins;
    model->bones[5].boundTriangles.Clear();
    model->bones[5].boundTriangles.SetRange(other, 1);
    assigned = fins;
    assigned.SetRange(other, 1);
    pool.Clear();
    pool.SetRange(t, 1);
    EXPECT_EQ(model->ClaimableTriangle(1, assigned, pool), t);
    EXPECT_EQ(model->ClaimableTriangle(5, assigned, pool), -1);
}

TEST_F(BoneGuess, GuessBindingsSeedsTheActiveBonesThenGrowsThem)
{
    LeftLegOnly(*model);
    const Vec3d hip = JointAt(1), knee = JointAt(2);
    const int firstVertex = Mesh().vertexCount;
    AddTube(Mesh(), hip, knee, 1.5, 6, 4);
    // A fin standing out of the wall on a lengthwise edge: hidden from the
    // bone, so only growth can bind it.
    const int p = firstVertex + 1 * 6 + 1, q = firstVertex + 2 * 6 + 1;
    const Vec3d edgeMiddle = (Vec3d(Mesh().vertices[p]) + Vec3d(Mesh().vertices[q])) * 0.5;
    const Vec3d axisPoint = hip + Normalize(knee - hip) * Dot(edgeMiddle - hip, Normalize(knee - hip));
    const int apex = AddVertex(Mesh(), (edgeMiddle + Normalize(edgeMiddle - axisPoint) * 2.0).ToFloat());
    const int fin = AddTriangle(Mesh(), p, q, apex);

    model->bones[2].boundTriangles.SetRange(1500, 1);   // active: replaced by its guess
    model->bones[19].boundTriangles.SetRange(1600, 1);  // inactive: kept
    const TriangleSet selection = AllTriangles(Mesh());
    model->GuessBindings(selection);

    EXPECT_TRUE(model->bones[1].boundTriangles.Test(fin));
    EXPECT_FALSE(model->bones[2].boundTriangles.Test(1500));
    EXPECT_EQ(Members(model->bones[19].boundTriangles), std::vector<int>{1600});
    for (int t = 0; t < Mesh().triangleCount; ++t) {
        int owners = 0;
        for (const Bone& bone : model->bones)
            owners += bone.boundTriangles.Test(t) ? 1 : 0;
        EXPECT_EQ(owners, 1) << t;
    }
    const std::vector<std::string>& lines = owner.logLines;
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Checking for neighbors of 'left thigh'..."), lines.end());
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Checking for neighbors of 'left pelvis'..."), 0);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "Ready.");
}
