#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include <vector>

#include "flexmodel/FlexNormals.h"
#include "flexmodel/FlexQuantise.h"

TEST(FlexQuantise, BoxEndsBecome0And255AndDecodeBack)
{
    std::vector<FlexVec3> positions = {{-3.5f, 10.0f, 7.0f}, {12.25f, -6.0f, 7.0f}, {4.0f, 2.0f, 7.0f}};
    std::vector<std::uint8_t> normals = {5, 84, 161};
    QuantisedFrame q = QuantiseFrame(positions, normals, "stand01");
    const FlexFrame& f = q.frame;

    EXPECT_STREQ(f.name, "stand01");
    EXPECT_EQ(f.translate, (FlexVec3{-3.5f, -6.0f, 7.0f}));
    EXPECT_EQ(f.scale.x, static_cast<float>(15.75 / 255.0));
    ASSERT_EQ(f.vertices.size(), 3u);
    EXPECT_EQ(f.vertices[0], (FlexVertex{0, 255, 0, 5}));
    EXPECT_EQ(f.vertices[1], (FlexVertex{255, 0, 0, 84}));
    EXPECT_EQ(f.vertices[2].normalIndex, 161);
    // 7.5 of 15.75 is 121.43 steps on x. On y, 8 of 16 is 127.5 steps with the
    // exact scale, but the division is by the stored float scale, a hair above
    // 16/255, so 127.49999 + 0.5 truncates to 127.
    EXPECT_EQ(f.vertices[2].x, 121);
    EXPECT_EQ(f.vertices[2].y, 127);

    // Smallest and largest decode to min and min + 255 x scale; the flat z axis
    // has scale 0 and gives back its one value exactly.
    EXPECT_EQ(f.scale.z, 0.0f);
    EXPECT_EQ(DecodeFrameVertex(f, 0), (FlexVec3{-3.5f, -6.0f + 255 * f.scale.y, 7.0f}));
    EXPECT_EQ(DecodeFrameVertex(f, 1), (FlexVec3{-3.5f + 255 * f.scale.x, -6.0f, 7.0f}));
    EXPECT_FLOAT_EQ(DecodeFrameVertex(f, 1).x, 12.25f);
}

TEST(FlexQuantise, NameIsCutTo15CharactersAndMissingNormalsAreZero)
{
    std::vector<FlexVec3> positions = {{0, 0, 0}, {1, 1, 1}};
    QuantisedFrame q = QuantiseFrame(positions, {}, "a_name_of_20_chars__");
    EXPECT_EQ(std::string(q.frame.name), "a_name_of_20_ch");
    EXPECT_EQ(q.frame.vertices[1].normalIndex, 0);
}

TEST(FlexQuantise, ReferencePointsWrapModulo256AndNegateX)
{
    // A box from 0 to 255 on every axis: one quantisation step per unit.
    std::vector<FlexVec3> positions = {{0, 0, 0}, {255, 255, 255}};
    FlexQuantisation box = QuantiseFrame(positions, {}, "f").box;
    ASSERT_EQ(box.scale[0], 1.0f);

    struct Case {
        float value;
        float stored;
    };
    const Case cases[] = {
        {12.0f, 12.0f},    // inside the box
        {11.6f, 12.0f},    // rounded to the nearest step
        {12.5f, 13.0f},    // exactly half way: 12.5 + 0.5 = 13, rounded up
        {0.5f, 1.0f},      // half of the first step
        {-1.6f, 255.0f},   // -1.6 + 0.5 = -1.1, truncated to -1, low 8 bits 255
        {-0.4f, 0.0f},     // -0.4 + 0.5 = 0.1, truncated to 0
        {256.0f, 0.0f},    // one past the top wraps to 0
        {300.2f, 44.0f},
    };
    for (const Case& c : cases) {
        FlexVec3 stored = QuantiseReferencePoint(box, {c.value, c.value, c.value});
        EXPECT_EQ(stored, (FlexVec3{-c.stored, c.stored, c.stored})) << "value " << c.value;
    }
}

TEST(FlexQuantise, ReferencePointOnAFlatAxisIsStoredAsZero)
{
    std::vector<FlexVec3> positions = {{0, 5, 0}, {10, 5, 10}};
    FlexQuantisation box = QuantiseFrame(positions, {}, "flat").box;
    ASSERT_EQ(box.scale[1], 0.0f);
    EXPECT_EQ(QuantiseReferencePoint(box, {10, 9, 0}), (FlexVec3{-255.0f, 0.0f, 0.0f}));
}

TEST(FlexNormals, TableEntriesMapToThemselves)
{
    EXPECT_EQ(kFlexNormals[0], (FlexVec3{-0.525731f, 0.0f, 0.850651f}));
    EXPECT_EQ(kFlexNormals[161], (FlexVec3{-0.688191f, -0.587785f, -0.425325f}));
    for (int i = 0; i < kFlexNormalCount; ++i)
        EXPECT_EQ(NearestNormalIndex(kFlexNormals[i].x, kFlexNormals[i].y, kFlexNormals[i].z), i);
}

TEST(FlexNormals, LowestIndexWinsATie)
{
    // Entries 15 and 126 (and 4 and 14) differ only in the sign of one
    // coordinate; a vector with that coordinate 0 is equally far from both.
    EXPECT_EQ(NearestNormalIndex(kFlexNormals[15].x, 0.0, kFlexNormals[15].z), 15);
    EXPECT_EQ(NearestNormalIndex(0.0, kFlexNormals[4].y, kFlexNormals[4].z), 4);
    // The zero vector is as far from an entry as the entry is long. The
    // entries are not all of one length; the shortest (4, 14, 31, ...) tie
    // and the lowest of them wins.
    EXPECT_EQ(NearestNormalIndex(0.0, 0.0, 0.0), 4);
}

TEST(FlexNormals, VertexNormalsFollowTheCornerOrderOfTheirTriangles)
{
    std::vector<FlexVec3> positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {5, 5, 5}};
    // (P[c] - P[a]) x (P[b] - P[a]) of (0, 1, 2) is (0, 1, 0) x (1, 0, 0) = -z.
    // Triangle (0, 3, 1) gives (1, 0, 0) x (0, 0, 1) = -y; the triangle with a
    // corner outside the list is ignored.
    std::vector<FlexTriangle> triangles = {{{0, 1, 2}, {}}, {{0, 3, 1}, {}}, {{0, 1, 9}, {}}};
    std::vector<std::uint8_t> indices = ComputeNormalIndices(positions, triangles);
    ASSERT_EQ(indices.size(), 5u);
    EXPECT_EQ(indices[2], 84);   // only in the first triangle: (0, 0, -1)
    EXPECT_EQ(indices[3], 104);  // only in the second: (0, -1, 0)
    EXPECT_EQ(indices[0], NearestNormalIndex(0.0, -0.7071067811865476, -0.7071067811865476));
    EXPECT_NE(indices[0], 84);
    EXPECT_EQ(indices[4], 0);    // used by no triangle
}

TEST(FlexNormals, AUsedVertexWhoseFaceNormalsCancelIsMatchedAsTheZeroVector)
{
    // Vertices 0 to 2 carry a triangle and the same triangle turned over, so
    // their face normals sum to zero; vertex 3 is used only by a triangle
    // of no area; vertex 4 by no triangle at all.
    std::vector<FlexVec3> positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {2, 2, 2}, {5, 5, 5}};
    std::vector<FlexTriangle> triangles = {{{0, 1, 2}, {}}, {{0, 2, 1}, {}}, {{3, 3, 1}, {}}};
    std::vector<std::uint8_t> indices = ComputeNormalIndices(positions, triangles);
    const int zero = NearestNormalIndex(0.0, 0.0, 0.0);
    EXPECT_EQ(indices, (std::vector<std::uint8_t>{std::uint8_t(zero), std::uint8_t(zero), std::uint8_t(zero),
                                                  std::uint8_t(zero), 0}));
    EXPECT_NE(zero, 0);
}

TEST(FlexNormals, NearestIndexAgreesWithThePlainSearch)
{
    // The search as first written: a square root per table entry.
    auto plain = [](double x, double y, double z) {
        int best = 0;
        double bestDistance = 100.0;
        for (int i = 0; i < kFlexNormalCount; ++i) {
            double dx = x - kFlexNormals[i].x, dy = y - kFlexNormals[i].y, dz = z - kFlexNormals[i].z;
            double distance = std::sqrt(dx * dx + dy * dy + dz * dz);
            if (distance < bestDistance) {
                bestDistance = distance;
                best = i;
            }
        }
        return best;
    };
    std::mt19937 random(162);
    std::uniform_real_distribution<double> coordinate(-1.0, 1.0);
    for (int n = 0; n < 200000; ++n) {
        double x = coordinate(random), y = coordinate(random), z = coordinate(random);
        if (n % 3 == 0) {  // unit vectors, as the exporter passes them
            double length = std::sqrt(x * x + y * y + z * z);
            x /= length, y /= length, z /= length;
        }
        ASSERT_EQ(NearestNormalIndex(x, y, z), plain(x, y, z)) << x << " " << y << " " << z;
    }
    EXPECT_EQ(NearestNormalIndex(0.0, 0.0, 0.0), plain(0.0, 0.0, 0.0));
    // Points half way between two table entries tie exactly or nearly.
    for (int i = 0; i + 1 < kFlexNormalCount; ++i) {
        double x = (kFlexNormals[i].x + kFlexNormals[i + 1].x) / 2, y = (kFlexNormals[i].y + kFlexNormals[i + 1].y) / 2,
               z = (kFlexNormals[i].z + kFlexNormals[i + 1].z) / 2;
        EXPECT_EQ(NearestNormalIndex(x, y, z), plain(x, y, z)) << i;
        double length = std::sqrt(x * x + y * y + z * z);
        EXPECT_EQ(NearestNormalIndex(x / length, y / length, z / length), plain(x / length, y / length, z / length))
            << i;
    }
}
