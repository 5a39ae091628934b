/*
 * Checks how triangles without a bone are shared out: first by spreading from bound neighbours,
 * then, for pieces that no bound triangle touches, by the nearest active bone. The tests lay out
 * strips of triangles, bind some of them through a Binding and look at who owns the rest.
 */
#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "MeshFixtures.h"
#include "rigging/BindRemaining.h"

using meshfixtures::AllTriangles;

namespace {

// A strip of quads along x, two triangles each, sharing edges; quad q spans
// x = q .. q + 1.
void AddStrip(ModelMesh& mesh, int quads, double y)
{
    using meshfixtures::AddTriangle;
    using meshfixtures::AddVertex;
    // Counting from the current vertices keeps strips apart: two strips share no vertex, so
    // nothing spreads from one to the other.
    const int first = mesh.vertexCount;
    for (int q = 0; q <= quads; ++q) {
        AddVertex(mesh, Vec3d(q, y, 0).ToFloat());
        AddVertex(mesh, Vec3d(q, y + 1, 0).ToFloat());
    }
    for (int q = 0; q < quads; ++q) {
        // Vertices come in pairs, lower then upper, so a and b are the quad's left edge and c and
        // d its right, which the next quad shares. Its triangles, 2q and 2q + 1, meet along a-d.
        const int a = first + 2 * q, b = a + 1, c = a + 2, d = a + 3;
        AddTriangle(mesh, a, c, d);
        AddTriangle(mesh, a, d, b);
    }
}

struct Binding {
    std::array<TriangleSet, kBoneCount> sets;
    std::array<BoneSegment, kBoneCount> bones;

    std::array<TriangleSet*, kBoneCount> Sets()
    {
        // The pointers lead into this Binding, which must outlive their use.
        std::array<TriangleSet*, kBoneCount> out;
        for (int b = 0; b < kBoneCount; ++b)
            out[b] = &sets[b];
        return out;
    }
    int OwnerOf(int t) const
    {
        int owner = -1;
        for (int b = 0; b < kBoneCount; ++b)
            if (sets[b].Test(t))
                owner = owner < 0 ? b : -2;
        return owner;
    }
};

}  // namespace

TEST(BindRemaining, FillsAnUnboundRegionFromBothOfItsBorders)
{
    auto mesh = std::make_unique<ModelMesh>();
    AddStrip(*mesh, 10, 0);  // triangles 0..19
    Binding binding;
    binding.bones[2] = {true, {0, 0.5, 0}, {1, 0.5, 0}};
    binding.bones[7] = {true, {9, 0.5, 0}, {10, 0.5, 0}};
    // Triangles 0, 1, 18 and 19 are bound, which leaves 16: 2 to 9 for bone 2 and 10 to 17 for
    // bone 7.
    binding.sets[2].SetRange(0, 2);
    binding.sets[7].SetRange(18, 2);

    const BindRemainingResult result = BindRemaining(*mesh, AllTriangles(*mesh), binding.bones, binding.Sets());
    EXPECT_EQ(result.byNeighbours, 16);
    EXPECT_EQ(result.byNearness, 0);
    EXPECT_EQ(result.added[2] + result.added[7], 16);
    // Each side takes the half next to it.
    for (int t = 0; t < 20; ++t)
        EXPECT_EQ(binding.OwnerOf(t), t < 10 ? 2 : 7) << "triangle " << t;
}

TEST(BindRemaining, BindsLoosePiecesWholeToTheNearestBoneAndLeavesTheRestAlone)
{
    auto mesh = std::make_unique<ModelMesh>();
    AddStrip(*mesh, 2, 0);   // triangles 0..3, bound
    AddStrip(*mesh, 3, 20);  // triangles 4..9: a loose piece far off, near bone 30
    AddStrip(*mesh, 1, 40);  // triangles 10..11: not selected
    Binding binding;
    binding.bones[0] = {true, {0, 0, 0}, {2, 0, 0}};
    binding.bones[30] = {true, {0, 25, 0}, {3, 25, 0}};
    binding.bones[31] = {false, {0, 21, 0}, {3, 21, 0}};  // nearer, but not active
    // The loose strip lies at y 20 to 21. Bone 30 is 4 away from its top, bone 0 is 20 below it,
    // and bone 31 runs along its edge but is switched off.
    binding.sets[0].SetRange(0, 4);
    TriangleSet selection;
    selection.SetRange(0, 10);

    const BindRemainingResult result = BindRemaining(*mesh, selection, binding.bones, binding.Sets());
    EXPECT_EQ(result.byNearness, 6);
    EXPECT_EQ(result.added[30], 6);
    for (int t = 4; t < 10; ++t)
        EXPECT_EQ(binding.OwnerOf(t), 30);
    EXPECT_EQ(binding.OwnerOf(10), -1);
    EXPECT_EQ(binding.OwnerOf(0), 0);
}

TEST(BindRemaining, WithoutAnActiveBoneBindsNothing)
{
    auto mesh = std::make_unique<ModelMesh>();
    AddStrip(*mesh, 2, 0);
    Binding binding;
    const BindRemainingResult result = BindRemaining(*mesh, AllTriangles(*mesh), binding.bones, binding.Sets());
    EXPECT_EQ(result.Total(), 0);
    // Two quads make four triangles, all reported as left because no bone is active.
    EXPECT_EQ(result.left, 4);
    EXPECT_EQ(binding.OwnerOf(0), -1);
}
