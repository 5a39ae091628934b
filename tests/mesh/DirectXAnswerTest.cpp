/*
 * Checks the byte form in which a DirectX geometry, or the reason why there is none, is handed
 * over. EncodeDirectXAnswer turns one of the two into bytes, and DecodeDirectXAnswer reports
 * Geometry, Failure or Damaged and fills the geometry or the reason. The first test sends both
 * kinds through and back; the second cuts, alters or lengthens a good answer and expects Damaged.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "mesh/DirectXGeometry.h"
#include "mesh/ModelMesh.h"

namespace {

// Two triangles sharing an edge, texture coordinates, and a texture on the
// second triangle.
DirectXGeometry Quad()
{
    DirectXGeometry g;
    g.vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, -0.5f}, {0, 1, 2}};
    g.texCoords = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // Each triangle is a corner count of 3 and three vertex indices; a 0 ends the list.
    g.faceData = {3, 0, 1, 2, 3, 0, 2, 3, 0};
    g.textureRuns = {{1, 1, "skin\\face.bmp"}};
    return g;
}

void PutI32(std::vector<std::uint8_t>& bytes, std::size_t at, std::int32_t value)
{
    // memcpy because the offsets need not be aligned: the vertex count sits at byte 5.
    std::memcpy(bytes.data() + at, &value, 4);  // the test machine is little-endian
}

}  // namespace

TEST(DirectXAnswer, GeometryAndFailuresComeThroughWhole)
{
    const DirectXGeometry quad = Quad();
    DirectXGeometry back;
    std::string reason;
    ASSERT_EQ(DecodeDirectXAnswer(EncodeDirectXAnswer(&quad, ""), back, reason), DirectXAnswer::Geometry);
    ASSERT_EQ(back.vertices.size(), 4u);
    EXPECT_EQ(back.vertices[2].z, -0.5f);
    EXPECT_EQ(back.texCoords.size(), 4u);
    EXPECT_EQ(back.texCoords[3].v, 1.0f);
    EXPECT_EQ(back.faceData, quad.faceData);
    ASSERT_EQ(back.textureRuns.size(), 1u);
    EXPECT_EQ(back.textureRuns[0].firstFace, 1);
    EXPECT_EQ(back.textureRuns[0].texture, "skin\\face.bmp");

    DirectXGeometry plain = Quad();
    plain.texCoords.clear();
    plain.textureRuns.clear();
    // Decodes into the geometry already filled above, so leftover coordinates and runs would show.
    ASSERT_EQ(DecodeDirectXAnswer(EncodeDirectXAnswer(&plain, ""), back, reason), DirectXAnswer::Geometry);
    EXPECT_TRUE(back.texCoords.empty());
    EXPECT_TRUE(back.textureRuns.empty());

    ASSERT_EQ(DecodeDirectXAnswer(EncodeDirectXAnswer(nullptr, "no mesh in the file"), back, reason),
              DirectXAnswer::Failure);
    EXPECT_EQ(reason, "no mesh in the file");
}

// The answer comes from another process that may have been cut off or gone
// wrong: anything but a whole, consistent answer is refused, never trusted.
TEST(DirectXAnswer, CutOrInconsistentAnswersAreRefused)
{
    const DirectXGeometry quad = Quad();
    const std::vector<std::uint8_t> whole = EncodeDirectXAnswer(&quad, "");
    DirectXGeometry back;
    std::string reason;
    // Every shorter length is tried, from an empty answer to one missing just its last byte.
    for (std::size_t length = 0; length < whole.size(); ++length) {
        const std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + std::ptrdiff_t(length));
        EXPECT_EQ(DecodeDirectXAnswer(cut, back, reason), DirectXAnswer::Damaged) << length;
    }

    // Offsets in the quad's answer: 4 magic, 1 kind, 4 + 48 vertices,
    // 1 + 32 texture coordinates, 4 + 24 triangles, 4 runs, 4 + 4 + 4 + name.
    const std::size_t vertexCount = 5, firstIndex = 94, runs = 118, runFirst = 122, runCount = 126;
    struct Case {
        const char* what;
        std::size_t at;
        std::int32_t value;
    };
    // Each value is just past what the quad allows: its corners are 0..3 and its triangles 0 and
    // 1. A run starting at 1 with a count of 2 would end at 3, beyond the two triangles.
    const Case cases[] = {
        {"more vertices than a mesh holds", vertexCount, MaxMeshVertices + 1},
        {"a corner naming no vertex", firstIndex, 4},
        {"a negative corner", firstIndex, -1},
        {"more runs than triangles", runs, 3},
        {"a run starting past the triangles", runFirst, 2},
        {"a run running past the triangles", runCount, 2},
        {"an empty run", runCount, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy each time, so that a single field is wrong.
        std::vector<std::uint8_t> bad = whole;
        PutI32(bad, c.at, c.value);
        EXPECT_EQ(DecodeDirectXAnswer(bad, back, reason), DirectXAnswer::Damaged);
        // The faults in the runs come after the vertices have been read, yet no partial geometry
        // may be left behind.
        EXPECT_TRUE(back.vertices.empty());
    }

    std::vector<std::uint8_t> longer = whole;
    longer.push_back(0);
    EXPECT_EQ(DecodeDirectXAnswer(longer, back, reason), DirectXAnswer::Damaged);
    // A failure has to give a reason; an empty one counts as damaged.
    EXPECT_EQ(DecodeDirectXAnswer(EncodeDirectXAnswer(nullptr, ""), back, reason), DirectXAnswer::Damaged);
}
