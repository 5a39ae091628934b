// The fast body-part generation against the plain one: the same verdict, the
// same problem triangles, part vertices and part geometry on every binding.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>

#include "LiteralBodyParts.h"
#include "MeshFixtures.h"
#include "SkeletonScene.h"

namespace {

// A soup of triangles over a small pool of vertices spread along the
// skeleton, each bound to a random bone (some to none, a few to two).
void RandomBindings(SkeletonModel& model, unsigned seed, int vertices, int triangles, int doubleEvery)
{
    std::mt19937 random(seed);
    ModelMesh& mesh = model.importedModel.mesh;
    mesh.Reset();
    std::uniform_real_distribution<float> coordinate(-30.0f, 30.0f);
    for (int v = 0; v < vertices; ++v)
        meshfixtures::AddVertex(mesh, {coordinate(random) * 0.3f, coordinate(random) * 0.5f, coordinate(random)});
    std::uniform_int_distribution<int> vertex(0, vertices - 1), bone(0, kBoneCount - 1);
    for (int t = 0; t < triangles; ++t) {
        meshfixtures::AddTriangle(mesh, vertex(random), vertex(random), vertex(random));
        if (t % 11 != 3)
            model.bones[bone(random)].boundTriangles.SetRange(t, 1);
        if (doubleEvery > 0 && t % doubleEvery == 0)
            model.bones[bone(random)].boundTriangles.SetRange(t, 1);
    }
    mesh.Finalize();
    auto shape = std::make_unique<C3dImportShape>();
    shape->SetFromMesh(mesh, "soup");
    model.importedModel.SetShape(std::move(shape));
}

void ExpectSameGeneration(unsigned seed, int vertices, int triangles, int doubleEvery)
{
    BuiltSkeleton plain, fast;
    RandomBindings(*plain.model, seed, vertices, triangles, doubleEvery);
    RandomBindings(*fast.model, seed, vertices, triangles, doubleEvery);
    TriangleSet plainProblem, fastProblem;
    bool plainResult = LiteralGenerateBodyParts(*plain.model, plainProblem);
    bool fastResult = fast.model->GenerateBodyParts(fastProblem);
    const std::string what = "seed " + std::to_string(seed);
    EXPECT_EQ(fastResult, plainResult) << what;
    EXPECT_EQ(std::memcmp(fastProblem.Bytes(), plainProblem.Bytes(), 256), 0) << what;
    for (int b = 0; b < kBoneCount; ++b) {
        const Bone& expected = plain.model->bones[b];
        const Bone& actual = fast.model->bones[b];
        EXPECT_EQ(std::memcmp(actual.partVertices.Bytes(), expected.partVertices.Bytes(), 256), 0) << what << " " << b;
        EXPECT_EQ(actual.mesh.vertexCount, expected.mesh.vertexCount) << what << " " << b;
        EXPECT_EQ(std::memcmp(actual.mesh.vertices, expected.mesh.vertices, sizeof actual.mesh.vertices), 0)
            << what << " " << b;
    }
    EXPECT_EQ(plain.owner.logLines, fast.owner.logLines) << what;
}

}  // namespace

TEST(BodyPartsDifferential, RandomBindingsWithSharedVertices)
{
    // Dense soups: many parts share vertices and edges, so the edge pairs
    // remove plenty; some soups bind triangles twice or leave vertices out.
    struct Case {
        int vertices, triangles, doubleEvery;
    } cases[] = {{30, 200, 0}, {60, 300, 0}, {200, 400, 0}, {40, 200, 50}, {500, 300, 0}};
    unsigned seed = 1;
    for (const Case& c : cases)
        for (int round = 0; round < 3; ++round)
            ExpectSameGeneration(seed++, c.vertices, c.triangles, c.doubleEvery);
}
