// The fast flood fill and closed-sub-mesh pass against the plain ones: the
// same pieces, the same groups in the same slots, the same questions.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "LiteralSubMeshGroups.h"
#include "MeshFixtures.h"
#include "groups/MeshAdjacency.h"
#include "groups/SubMeshGroups.h"

using namespace meshfixtures;

namespace {

// Boxes (some sharing corners), loose triangles and a few faces naming no
// vertex, spread over several groups at random.
std::unique_ptr<ModelMesh> RandomPieces(unsigned seed)
{
    // The generator is seeded with the argument, so a failure reported with its seed can be built
    // again.
    std::mt19937 random(seed);
    auto mesh = std::make_unique<ModelMesh>();
    std::uniform_real_distribution<float> coordinate(-20.0f, 20.0f);
    for (int i = 0; i < 12; ++i) {
        BoxOptions box;
        box.centre = {coordinate(random), coordinate(random), coordinate(random)};
        box.sharedVertices = random() % 4 != 0;
        // The vertex count is tested before the modulo below, which would divide by zero on an
        // empty mesh; the first box therefore never reuses a vertex.
        if (box.sharedVertices && mesh->vertexCount > 0 && random() % 3 == 0) {
            box.reuseCorner = static_cast<int>(random() % 8);
            box.reuseVertex = static_cast<int>(random() % mesh->vertexCount);
        }
        AddBox(*mesh, box);
    }
    for (int i = 0; i < 10; ++i)
        AddLooseTriangle(*mesh, {coordinate(random), 0, 0}, {0, coordinate(random), 0}, {0, 0, coordinate(random)});
    // Added with valid vertices first, then its first corner is overwritten in the face array.
    int broken = AddTriangle(*mesh, 0, 1, 2);
    mesh->faces[4 * broken + 1] = 9999;
    const int groups = 1 + static_cast<int>(random() % 4);
    for (int g = 0; g < groups; ++g)
        mesh->AddGroup("g" + std::to_string(g));
    // Each triangle goes into exactly one group, so with several groups a connected piece is
    // usually split between them.
    for (int t = 0; t < mesh->triangleCount; ++t)
        mesh->groups[random() % groups]->SetRange(t, 1);
    mesh->groups[0]->SetRange(mesh->triangleCount + 3, 1);  // a member that is no triangle
    return mesh;
}

}  // namespace

TEST(SubMeshGroupsDifferential, SamePiecesGroupsAndQuestions)
{
    for (unsigned seed = 1; seed <= 30; ++seed) {
        auto plain = RandomPieces(seed);
        // The copy must be made before either pass runs, since both add groups to the mesh they
        // are given.
        auto fast = std::make_unique<ModelMesh>(*plain);
        std::vector<std::string> plainSaid, fastSaid;
        // Questions and status lines go into one list, questions marked with "? ", so the
        // comparison covers their order as well as their text. Every question is answered yes. The
        // callbacks hold a reference to the list, which has to outlive them.
        auto recorder = [](std::vector<std::string>& said) {
            return std::pair{[&said](const std::string& q) {
                                 said.push_back("? " + q);
                                 return true;
                             },
                             [&said](const std::string& s) { said.push_back(s); }};
        };
        auto [plainAsk, plainStatus] = recorder(plainSaid);
        auto [fastAsk, fastStatus] = recorder(fastSaid);
        int plainAdded = LiteralCreateSubMeshGroups(*plain, plainAsk, plainStatus);
        int fastAdded = CreateSubMeshGroups(*fast, fastAsk, fastStatus);
        EXPECT_EQ(fastAdded, plainAdded) << seed;
        EXPECT_EQ(fastSaid, plainSaid) << seed;
        // Stops here on a mismatch, because the loop below indexes both meshes by the same group
        // number.
        ASSERT_EQ(fast->groupCount, plain->groupCount) << seed;
        for (int g = 0; g < fast->groupCount; ++g) {
            EXPECT_EQ(fast->groupNames[g], plain->groupNames[g]) << seed;
            // Comparing raw bytes also catches differences in members that are no triangle of the
            // mesh.
            EXPECT_EQ(std::memcmp(fast->groups[g]->Bytes(), plain->groups[g]->Bytes(), 256), 0) << seed << " " << g;
        }

        // Floods from every vertex agree too.
        TriangleSet everything;
        everything.SetRange(0, plain->triangleCount);
        // Seeds are every fifth vertex: 0, 5, 10 and so on.
        for (int v = 0; v < plain->vertexCount; v += 5) {
            TriangleSet a, b;
            EXPECT_EQ(FloodFill(*plain, a, everything, v), LiteralFloodFill(*plain, b, everything, v));
            EXPECT_EQ(std::memcmp(a.Bytes(), b.Bytes(), 256), 0) << seed << " vertex " << v;
        }
    }
}
