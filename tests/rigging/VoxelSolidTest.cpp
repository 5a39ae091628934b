/*
 * Checks the voxel solid and what is derived from it, the depth of its cells and the pieces of its
 * z layers, on boxes whose answers can be counted by hand. Each test gathers its boxes in one
 * triangle soup and builds a grid of 0.5-unit voxels from it. Where a test asks about a place, it
 * first turns the coordinates into cells with the grid's own CellX, CellY and CellZ.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>

#include "rigging/DistanceField.h"
#include "rigging/LayerPieces.h"
#include "rigging/VoxelSolid.h"

namespace {

// The 12 triangles of a box, wound outward.
void AddBox(TriangleSoup& soup, const Vec3d& low, const Vec3d& high, bool leaveOneOut = false)
{
    // Triangles index the whole soup, so a second box's corners start at 8, not 0.
    const int first = static_cast<int>(soup.points.size());
    // The bits of i choose the corner: 1 for high x, 2 for high y, 4 for high z, so corner 5 is
    // high x, low y, high z.
    for (int i = 0; i < 8; ++i)
        soup.points.push_back({i & 1 ? high.x : low.x, i & 2 ? high.y : low.y, i & 4 ? high.z : low.z});
    const int faces[12][3] = {{0, 2, 3}, {0, 3, 1}, {4, 5, 7}, {4, 7, 6}, {0, 1, 5}, {0, 5, 4},
                              {2, 6, 7}, {2, 7, 3}, {0, 4, 6}, {0, 6, 2}, {1, 3, 7}, {1, 7, 5}};
    // Skipping face 0 opens half of the side at low z, the triangle of corners 0, 2 and 3.
    for (int f = leaveOneOut ? 1 : 0; f < 12; ++f)
        soup.triangles.push_back({first + faces[f][0], first + faces[f][1], first + faces[f][2]});
}

}  // namespace

TEST(VoxelSolid, FillsWhatASurfaceEnclosesEvenThroughASmallHole)
{
    for (bool hole : {false, true}) {
        TriangleSoup soup;
        AddBox(soup, {0, 0, 0}, {10, 6, 4}, hole);
        const VoxelSolid grid = VoxelSolid::Build(soup, 0.5);
        // 20 x 12 x 8 cells inside, give or take the boundary layer.
        EXPECT_NEAR(grid.SolidCount(), 20 * 12 * 8, 20 * 12 * 8 * 0.35) << (hole ? "with a hole" : "closed");
        EXPECT_TRUE(grid.Solid(grid.CellX(5), grid.CellY(3), grid.CellZ(2)));
        EXPECT_FALSE(grid.Solid(grid.CellX(-1), grid.CellY(3), grid.CellZ(2)));
    }
}

TEST(VoxelSolid, BridgesGapsNarrowerThanTwoVoxelsOnly)
{
    struct Case {
        double gap;
        std::size_t pieces;
    };
    // Two voxels are 1.0 unit: a gap of 0.3 has to close into one piece, while 2.0, four voxels
    // wide, has to stay open.
    for (const Case& c : {Case{0.3, 1}, Case{2.0, 2}}) {
        TriangleSoup soup;
        AddBox(soup, {0, 0, 0}, {4, 4, 4});
        AddBox(soup, {4 + c.gap, 0, 0}, {8 + c.gap, 4, 4});
        EXPECT_EQ(VoxelSolid::Build(soup, 0.5).PieceVolumes().size(), c.pieces) << "gap " << c.gap;
    }
}

TEST(VoxelSolid, TheCoreKeepsBodiesAndDropsSheets)
{
    TriangleSoup soup;
    AddBox(soup, {0, 0, 0}, {4, 4, 4});
    // A wing: one flat quad beside the box.
    const int first = static_cast<int>(soup.points.size());
    // The quad has no thickness and starts 2 units from the box, so no bridged gap ties it to the
    // body.
    for (const Vec3d& p : {Vec3d(6, 0, 0), Vec3d(14, 0, 0), Vec3d(14, 0, 4), Vec3d(6, 0, 4)})
        soup.points.push_back(p);
    soup.triangles.push_back({first, first + 1, first + 2});
    soup.triangles.push_back({first, first + 2, first + 3});
    const VoxelSolid grid = VoxelSolid::Build(soup, 0.5);
    const VoxelSolid core = grid.Core();
    // The wing must be solid in the full grid first, or its absence from the core would prove
    // nothing.
    EXPECT_TRUE(grid.Solid(grid.CellX(10), grid.CellY(0), grid.CellZ(2)));
    EXPECT_FALSE(core.Solid(core.CellX(10), core.CellY(0), core.CellZ(2)));
    EXPECT_TRUE(core.Solid(core.CellX(2), core.CellY(2), core.CellZ(2)));
}

TEST(DistanceField, MatchesTheNearestOutsideVoxelFoundOneByOne)
{
    // An L-shaped solid with a notch: distances bend around corners.
    TriangleSoup soup;
    AddBox(soup, {0, 0, 0}, {6, 2, 3});
    AddBox(soup, {0, 2, 0}, {2, 6, 3});
    const VoxelSolid grid = VoxelSolid::Build(soup, 0.5);
    const std::vector<std::int32_t> depth = SquaredDepths(grid);
    for (int z = 0; z < grid.nz; ++z)
        for (int y = 0; y < grid.ny; ++y)
            for (int x = 0; x < grid.nx; ++x) {
                // Depths are squared distances counted in cells: a solid cell with an outside cell
                // across one face has 1, and one that meets the outside only across an edge has 2.
                std::int32_t nearest = std::numeric_limits<std::int32_t>::max();
                if (grid.Solid(x, y, z)) {
                    for (int w = 0; w < grid.nz; ++w)
                        for (int v = 0; v < grid.ny; ++v)
                            for (int u = 0; u < grid.nx; ++u)
                                if (!grid.Solid(u, v, w))
                                    nearest = std::min(nearest, (u - x) * (u - x) + (v - y) * (v - y) + (w - z) * (w - z));
                } else {
                    nearest = 0;
                }
                ASSERT_EQ(depth[grid.Index(x, y, z)], nearest) << x << ' ' << y << ' ' << z;
            }
}

TEST(LayerPieces, SeparatesLegsAndFollowsThemIntoTheBody)
{
    // Two legs under one block.
    TriangleSoup soup;
    AddBox(soup, {0, 0, 0}, {2, 2, 6});
    AddBox(soup, {0, 4, 0}, {2, 6, 6});
    AddBox(soup, {0, 0, 6}, {2, 6, 10});
    const VoxelSolid grid = VoxelSolid::Build(soup, 0.5);
    const LayerPieces layers(grid);
    // Height 3 cuts the legs and height 8 the block, both well away from the joint at 6, so legs +
    // 1 is still a layer of two legs.
    const int legs = grid.CellZ(3), body = grid.CellZ(8);
    ASSERT_EQ(layers.Pieces(legs).size(), 2u);
    ASSERT_EQ(layers.Pieces(body).size(), 1u);
    // A leg is 4 cells across, or 5 where its sides fall on cell borders.
    EXPECT_EQ(layers.Pieces(legs)[0].area, layers.Pieces(legs)[1].area);
    for (int p = 0; p < 2; ++p) {
        EXPECT_GE(layers.Pieces(legs)[p].area, 4 * 4);
        EXPECT_LE(layers.Pieces(legs)[p].area, 5 * 5);
        // A straight leg lies wholly under its own piece of the next layer.
        const int above = layers.PieceAt(grid.CellX(1), layers.Pieces(legs)[p].minY, legs + 1);
        // The result is used as an index below, so -1, the answer for no piece, must stop the test
        // here.
        ASSERT_GE(above, 0);
        EXPECT_EQ(layers.Overlaps(legs, p, legs + 1)[above], layers.Pieces(legs)[p].area);
    }
    // y = 3 lies in the open space between the legs, which end at 2 and begin again at 4.
    EXPECT_EQ(layers.PieceAt(grid.CellX(1), grid.CellY(3), legs), -1);
}
