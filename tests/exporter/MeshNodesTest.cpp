#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "MeshFixtures.h"
#include "flexformat/FlexFormat.h"
#include "flexformat/LittleEndian.h"
#include "flexmodel/MeshNodes.h"
#include "skeleton/SkeletonModel.h"

using meshfixtures::AddLooseTriangle;
using meshfixtures::AddTriangle;
using meshfixtures::AddVertex;
using meshfixtures::Members;

namespace {

struct NodeFixture {
    std::unique_ptr<SkeletonModel> model = std::make_unique<SkeletonModel>();
    std::unique_ptr<ModelMesh> mesh = std::make_unique<ModelMesh>();
    std::unique_ptr<MeshNodeSets> nodes = std::make_unique<MeshNodeSets>();

    // Puts vertices into a bone's part at the given z in the bone's own mesh.
    void Bind(int bone, std::initializer_list<int> vertices, float z = 1.0f)
    {
        for (int v : vertices) {
            model->bones[bone].partVertices.SetRange(v, 1);
            model->bones[bone].mesh.vertices[v] = {0, 0, z};
        }
    }

    void Build() { BuildMeshNodeSets(*mesh, model->bones, *nodes); }

    // Writes the two chunks to a scratch file and reads the node records back.
    std::vector<MeshNode> Write(std::int32_t& words)
    {
        std::FILE* file = std::tmpfile();
        std::vector<SkinCoord> coords(4);
        EXPECT_TRUE(WriteMeshNodes(file, *mesh, *nodes, coords, words));
        std::vector<std::uint8_t> image(static_cast<std::size_t>(std::ftell(file)));
        std::rewind(file);
        EXPECT_EQ(std::fread(image.data(), 1, image.size(), file), image.size());
        std::fclose(file);
        // glcmds chunk, then the mesh nodes chunk.
        std::size_t nodesAt = 40 + 4 * static_cast<std::size_t>(words);
        EXPECT_EQ(GetInt32LE(image.data() + 36), 4 * words);
        std::vector<MeshNode> records;
        for (int n = 0; n < 16; ++n)
            records.push_back(DecodeMeshNode(image.data() + nodesAt + 40 + 516 * n));
        return records;
    }
};

}  // namespace

TEST(MeshNodes, TorsoVerticesSplitBySignOfZWithZeroInNodeZero)
{
    NodeFixture f;
    for (int i = 0; i < 3; ++i)
        AddVertex(*f.mesh, {float(i), 0, 0});
    AddTriangle(*f.mesh, 0, 1, 2);
    f.Bind(9, {0}, 0.0f);
    f.Bind(9, {1}, -1.0f);
    f.Bind(9, {2}, 1.0f);
    f.Build();
    EXPECT_EQ(Members(f.nodes->vertices[0]), (std::vector<int>{0, 2}));
    EXPECT_EQ(Members(f.nodes->vertices[1]), (std::vector<int>{1}));
    EXPECT_EQ(Members(f.nodes->triangles[0]), (std::vector<int>{0}));  // edge (2, 0) lies in node 0
    EXPECT_TRUE(Members(f.nodes->triangles[1]).empty());
}

TEST(MeshNodes, AModelOnOneHeadBoneFillsOnlyTheLastNode)
{
    NodeFixture f;
    meshfixtures::AddBox(*f.mesh);
    f.Bind(27, {0, 1, 2, 3, 4, 5, 6, 7});
    f.Build();
    std::int32_t words = 0;
    std::vector<MeshNode> records = f.Write(words);
    EXPECT_EQ(words, 10 * 12 + 16);
    for (int n = 0; n < 15; ++n) {
        EXPECT_EQ(records[n].firstGlWord, n);
        EXPECT_EQ(records[n].glWordCount, 1);
    }
    EXPECT_EQ(records[15].firstGlWord, 15);
    EXPECT_EQ(records[15].glWordCount, 10 * 12 + 1);
    EXPECT_TRUE(TestFlexBit(records[15].triangleBits, 11));
    EXPECT_TRUE(TestFlexBit(records[15].vertexBits, 7));
}

TEST(MeshNodes, HomelessTrianglesFollowTheirNeighbourThroughCornerA)
{
    NodeFixture f;
    // Triangle 0 on the head, triangle 1 on the left calf; triangle 2 has one
    // corner on each of three nodes (head, calf, right calf) and so no edge in
    // any; its corner a is shared with triangle 1.
    int h0 = AddVertex(*f.mesh, {0, 0, 0}), h1 = AddVertex(*f.mesh, {1, 0, 0}), h2 = AddVertex(*f.mesh, {0, 1, 0});
    int c0 = AddVertex(*f.mesh, {5, 0, 0}), c1 = AddVertex(*f.mesh, {6, 0, 0}), c2 = AddVertex(*f.mesh, {5, 1, 0});
    int r0 = AddVertex(*f.mesh, {9, 0, 0});
    AddTriangle(*f.mesh, h0, h1, h2);
    AddTriangle(*f.mesh, c0, c1, c2);
    AddTriangle(*f.mesh, c0, h1, r0);
    // An isolated triangle no bone holds.
    AddLooseTriangle(*f.mesh, {20, 0, 0}, {21, 0, 0}, {20, 1, 0});
    f.Bind(27, {h0, h1, h2});
    f.Bind(2, {c0, c1, c2});
    f.Bind(6, {r0});
    f.Build();
    EXPECT_EQ(Members(f.nodes->triangles[15]), (std::vector<int>{0}));
    EXPECT_EQ(Members(f.nodes->triangles[14]), (std::vector<int>{1, 2}));
    EXPECT_EQ(Members(f.nodes->triangles[0]), (std::vector<int>{3}));
    // The homeless triangle's corners stay out of the node's vertices.
    EXPECT_FALSE(f.nodes->vertices[14].Test(r0));
}
