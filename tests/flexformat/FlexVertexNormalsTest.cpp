#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "flexformat/FlexNormals.h"
#include "flexformat/FlexVertexNormals.h"

namespace {

// The vertex normals as first written, one triangle and one vertex at a time:
// the definition FlexVertexNormals must agree with bit for bit.
std::vector<std::uint8_t> PlainVertexNormals(const std::vector<FlexVec3>& positions,
                                             const std::vector<FlexTriangle>& triangles)
{
    struct Sum {
        double x = 0.0, y = 0.0, z = 0.0;
    };
    auto normalised = [](Sum v) {
        double length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        return length == 0.0 ? v : Sum{v.x / length, v.y / length, v.z / length};
    };
    std::vector<Sum> sums(positions.size());
    std::vector<bool> used(positions.size(), false);
    for (const FlexTriangle& triangle : triangles) {
        int a = triangle.vertex[0], b = triangle.vertex[1], c = triangle.vertex[2];
        bool inside = true;
        for (int corner : {a, b, c})
            inside = inside && corner >= 0 && static_cast<std::size_t>(corner) < positions.size();
        if (!inside)
            continue;
        const FlexVec3 &pa = positions[a], &pb = positions[b], &pc = positions[c];
        Sum u{double(pc.x) - pa.x, double(pc.y) - pa.y, double(pc.z) - pa.z};
        Sum v{double(pb.x) - pa.x, double(pb.y) - pa.y, double(pb.z) - pa.z};
        Sum face = normalised({u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x});
        for (int k = 0; k < 3; ++k) {
            int vertex = triangle.vertex[k];
            if ((k > 0 && vertex == a) || (k == 2 && vertex == b))
                continue;
            used[vertex] = true;
            sums[vertex].x += face.x;
            sums[vertex].y += face.y;
            sums[vertex].z += face.z;
        }
    }
    std::vector<std::uint8_t> indices(positions.size(), 0);
    for (std::size_t i = 0; i < positions.size(); ++i)
        if (used[i]) {
            Sum n = normalised(sums[i]);
            indices[i] = static_cast<std::uint8_t>(NearestNormalIndex(n.x, n.y, n.z));
        }
    return indices;
}

}  // namespace

TEST(FlexVertexNormals, VertexNormalsFollowTheCornerOrderOfTheirTriangles)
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

TEST(FlexVertexNormals, AUsedVertexWhoseFaceNormalsCancelIsMatchedAsTheZeroVector)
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


TEST(FlexVertexNormals, FramesAfterFramesAgreeWithThePlainSumsForAnyMesh)
{
    // Random meshes with every kind of triangle the exporter may meet: an odd
    // and an even number of them, corners repeated, corners out of range, no
    // area, faces turned over; one object takes many frames of each.
    std::mt19937 random(37);
    std::uniform_real_distribution<float> coordinate(-3.0f, 3.0f);
    for (int mesh = 0; mesh < 40; ++mesh) {
        const int vertexCount = 1 + mesh * 7 % 61;
        const int triangleCount = mesh % 2 ? 2 * vertexCount + 1 : 2 * vertexCount;
        std::uniform_int_distribution<int> corner(-1, vertexCount);  // a few out of range
        std::vector<FlexTriangle> triangles(static_cast<std::size_t>(triangleCount));
        for (FlexTriangle& triangle : triangles)
            for (std::int16_t& vertex : triangle.vertex)
                vertex = static_cast<std::int16_t>(corner(random));
        FlexVertexNormals normals(static_cast<std::size_t>(vertexCount), triangles);
        std::vector<FlexVec3> positions(static_cast<std::size_t>(vertexCount));
        for (int frame = 0; frame < 5; ++frame) {
            for (FlexVec3& p : positions)
                p = {coordinate(random), coordinate(random), frame == 4 ? 0.0f : coordinate(random)};
            std::span<const std::uint8_t> indices = normals.Compute(positions);
            ASSERT_EQ(std::vector<std::uint8_t>(indices.begin(), indices.end()), PlainVertexNormals(positions, triangles))
                << "mesh " << mesh << ", frame " << frame;
        }
        EXPECT_TRUE(normals.Compute(std::vector<FlexVec3>(static_cast<std::size_t>(vertexCount) + 1)).empty());
    }
}
