// The fast Guess Bindings against the plain one: every bone must end with the
// same bound triangles, on characters, random selections and messy meshes.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>

#include "CharacterFixture.h"
#include "LiteralBoneGuess.h"
#include "MeshFixtures.h"
#include "SkeletonScene.h"

namespace {

// Builds the same mesh, switches and old bindings in two models, runs the
// plain and the fast guess on the same selection and compares every bone.
void ExpectSameGuess(const std::function<void(SkeletonModel&, const C3dFrame*)>& build, const TriangleSet& selection,
                     const std::string& what)
{
    BuiltSkeleton plain, fast;
    build(*plain.model, &plain.scene);
    build(*fast.model, &fast.scene);
    LiteralGuessBindings(*plain.model, selection);
    fast.model->GuessBindings(selection);
    for (int b = 0; b < kBoneCount; ++b) {
        const TriangleSet& expected = plain.model->bones[b].boundTriangles;
        const TriangleSet& actual = fast.model->bones[b].boundTriangles;
        EXPECT_EQ(std::memcmp(expected.Bytes(), actual.Bytes(), 256), 0) << what << ", bone " << b;
    }
}

// A small character: a four-sided tube of one ring around every bone.
void SmallCharacter(SkeletonModel& model, const C3dFrame* scene)
{
    ModelMesh& mesh = model.importedModel.mesh;
    mesh.Reset();
    for (int b = 0; b < kBoneCount; ++b) {
        Vec3d from = model.joints[BoneJointTable[b][0]].Shape()->GetPosition(scene);
        Vec3d to = model.joints[BoneJointTable[b][1]].Shape()->GetPosition(scene);
        characterfixture::AddTube(mesh, from, to, 1.0, 4, 1);
    }
}

TriangleSet All(int count)
{
    TriangleSet set;
    set.SetRange(0, count);
    return set;
}

}  // namespace

TEST(GuessBindingsDifferential, CharactersSelectionsAndSwitches)
{
    BuiltSkeleton probe;
    SmallCharacter(*probe.model, &probe.scene);
    const int count = probe.model->importedModel.mesh.triangleCount;

    ExpectSameGuess(SmallCharacter, All(count), "whole character");

    std::mt19937 random(37);
    for (int round = 0; round < 3; ++round) {
        TriangleSet some;
        for (int t = 0; t < count; ++t)
            if (random() % 3 != 0)
                some.SetRange(t, 1);
        ExpectSameGuess(SmallCharacter, some, "random selection " + std::to_string(round));
    }

    // Only some nodes active; the hidden bones keep old bindings that count
    // as assigned for the growth.
    auto someNodes = [](SkeletonModel& model, const C3dFrame* scene) {
        SmallCharacter(model, scene);
        int switches[kMeshNodeCount] = {};
        switches[13] = switches[14] = switches[15] = switches[10] = 1;
        model.SetActiveMeshNodes(switches);
        model.bones[17].boundTriangles.SetRange(0, 40);
    };
    ExpectSameGuess(someNodes, All(count), "legs, left arm and head");
}

TEST(GuessBindingsDifferential, MessyMeshes)
{
    // Jittered, shared-vertex tubes with duplicated and reversed triangles,
    // slivers and faces naming no vertex.
    auto messy = [](SkeletonModel& model, const C3dFrame* scene) {
        SmallCharacter(model, scene);
        ModelMesh& mesh = model.importedModel.mesh;
        std::mt19937 random(2048);
        std::uniform_real_distribution<float> jitter(-0.3f, 0.3f);
        for (int v = 0; v < mesh.vertexCount; ++v)
            mesh.vertices[v] = {mesh.vertices[v].x + jitter(random), mesh.vertices[v].y + jitter(random),
                                mesh.vertices[v].z + jitter(random)};
        int original = mesh.triangleCount;
        for (int t = 0; t < original; t += 7) {
            int a, b, c;
            mesh.GetTriangle(t, a, b, c);
            meshfixtures::AddTriangle(mesh, a, b, c);
            meshfixtures::AddTriangle(mesh, c, b, a);
            meshfixtures::AddTriangle(mesh, a, a, b);
        }
        int broken = meshfixtures::AddTriangle(mesh, 0, 1, 2);
        mesh.faces[4 * broken + 3] = 4000;
    };
    BuiltSkeleton probe;
    messy(*probe.model, &probe.scene);
    ExpectSameGuess(messy, All(probe.model->importedModel.mesh.triangleCount + 5), "messy character");
}
