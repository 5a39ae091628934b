/*
 * Checks shapes as face lists: how they are built, how raw face data is read and refused, and how
 * textures are laid over faces. The solids are checked by general properties, outward normals and
 * matched edges, rather than by listing their vertices. The texture tests paint a shape and read
 * the result face by face, and the last one makes sure that skipping a needless repaint does not
 * also skip a needed one.
 */
#include <gtest/gtest.h>

#include <map>
#include <utility>

#include "KitExpect.h"
#include "kit/C3dShape.h"
#include "kit/C3dTexture.h"

namespace {

// Every face turns its front away from the given inside point.
void ExpectOutward(const C3dShape& shape, const Vec3d& inside)
{
    // Compares each normal with the line from the inside point to the middle of the face's first
    // three corners. That holds for convex shapes with the point truly inside, which is why every
    // caller picks a point on the solid's axis or at its centre.
    for (int f = 0; f < shape.FaceCount(); ++f) {
        auto c = shape.FaceVertices(f);
        const auto& v = shape.Vertices();
        Vec3d centroid = (Vec3d(v[c[0]]) + v[c[1]] + v[c[2]]) * (1.0 / 3.0);
        EXPECT_GT(Dot(shape.FaceNormal(f), centroid - inside), 0.0) << "face " << f;
    }
}

// Every edge of a closed surface of shared vertices is used once in each direction.
void ExpectClosed(const C3dShape& shape)
{
    // Keyed by direction, so 1-2 and 2-1 are separate entries. Two faces winding the same way
    // along an edge would give a count of 2, and a hole leaves an edge without its reverse.
    std::map<std::pair<int, int>, int> edges;
    for (int f = 0; f < shape.FaceCount(); ++f) {
        auto corners = shape.FaceVertices(f);
        for (size_t k = 0; k < corners.size(); ++k)
            ++edges[{corners[k], corners[(k + 1) % corners.size()]}];
    }
    for (const auto& [edge, count] : edges) {
        EXPECT_EQ(count, 1);
        // Uses count() rather than [], which would insert the missing reverse edge into the map
        // while it is being walked.
        EXPECT_EQ(edges.count({edge.second, edge.first}), 1u) << edge.first << "-" << edge.second;
    }
}

}  // namespace

TEST(C3dShape, BuildersMakeOutwardSolids)
{
    C3dShape sphere;
    ASSERT_TRUE(sphere.CreateSphere(1.0, 4));
    ExpectClosed(sphere);
    ExpectOutward(sphere, {0, 0, 0});
    for (const Vector3& v : sphere.Vertices())
        EXPECT_NEAR(Length(Vec3d(v)), 1.0, 1e-6);

    C3dShape tube;
    ASSERT_TRUE(tube.CreateCone({0, 0, 0}, 0.3, true, {0, 0, 1}, 0.3, true, 8));
    Vector3 min, max;
    ASSERT_TRUE(tube.GetBox(min, max));
    // The box reaches the full radius on both x and y, so the ring of 8 must have corners on those
    // axes.
    ExpectNear(min, {-0.3, -0.3, 0});
    ExpectNear(max, {0.3, 0.3, 1});
    ExpectOutward(tube, {0, 0, 0.5});
    EXPECT_EQ(tube.FaceCount(), 8 * 2 + 2 * 8);

    C3dShape cone;
    ASSERT_TRUE(cone.CreateCone({0, 0, 0}, 0.45, false, {0, 2, 0}, 0.0, false, 8));
    ExpectOutward(cone, {0, 0.5, 0});
    // Both ends are the same point, which leaves no axis to build around, so the call is refused.
    EXPECT_FALSE(cone.CreateCone({1, 1, 1}, 1, true, {1, 1, 1}, 1, true, 8));
}

TEST(C3dShape, FaceDataRoundTripsWithNormalIndices)
{
    const Vector3 quad[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    // Each face is a corner count followed by that many vertex indices, and a count of 0 ends the
    // list: here a triangle, then a quad.
    const std::int32_t faces[] = {3, 0, 1, 2, 4, 0, 1, 2, 3, 0};
    C3dShape shape;
    ASSERT_TRUE(shape.AddFaces(4, quad, faces, std::size(faces)));
    EXPECT_EQ(shape.FaceCount(), 2);
    // On the way out each vertex index is followed by a normal index. They are equal here, as
    // every vertex has one normal, so the triangle reads 3, then 0 0, 1 1, 2 2.
    EXPECT_EQ(shape.GetFaceData(), (std::vector<std::int32_t>{3, 0, 0, 1, 1, 2, 2, 4, 0, 0, 1, 1, 2, 2, 3, 3, 0}));
    ExpectNear(shape.FaceNormal(0), {0, 0, 1});
    ExpectNear(shape.Normals()[3], {0, 0, 1});
}

TEST(C3dShape, BadFaceDataIsRefusedWhole)
{
    const Vector3 tri[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    struct Case {
        const char* what;
        std::vector<std::int32_t> words;
    } cases[] = {
        {"index past the vertices", {3, 0, 1, 3, 0}},
        {"negative index", {3, 0, -1, 2, 0}},
        {"two corners", {2, 0, 1, 0}},
        {"no terminator", {3, 0, 1, 2}},
        {"run longer than the list", {9, 0, 1, 2, 0}},
    };
    // The shape has vertices 0 to 2, so 3 and -1 are the nearest bad indices. In the last row a
    // count of 9 is followed by only four words, and reading on would leave the array.
    for (const Case& c : cases) {
        C3dShape shape;
        EXPECT_FALSE(shape.AddFaces(3, tri, c.words.data(), c.words.size())) << c.what;
        EXPECT_EQ(shape.FaceCount(), 0) << c.what;
        // The vertices were valid in themselves but must not stay behind, so the data has to be
        // checked before anything is added.
        EXPECT_EQ(shape.VertexCount(), 0) << c.what;
    }
}

TEST(C3dShape, TexturesPaintRunsOfFacesClippedToTheShape)
{
    C3dShape sphere;
    sphere.CreateSphere(1.0, 4);
    C3dTexture red, blue;
    red.CreateSolid({1, 0, 0});
    blue.CreateSolid({0, 0, 1});
    sphere.SetTexture(&red);
    // Ten faces are asked for but only two remain, so just the last two turn blue.
    sphere.SetFaceTextures(sphere.FaceCount() - 2, 10, &blue);
    // The run covers -5 to 0, and only face 0 exists. The count is spent on the missing faces too,
    // not shifted to start at 0.
    sphere.SetFaceTextures(-5, 6, &blue);
    for (int f = 0; f < sphere.FaceCount(); ++f) {
        bool painted = f == 0 || f >= sphere.FaceCount() - 2;
        EXPECT_EQ(sphere.FaceTexture(f), painted ? &blue : &red) << f;
    }
}

TEST(C3dTexture, DecalTransparencyHidesOnlyTheTransparentColour)
{
    C3dTexture black, white;
    black.CreateSolid({0, 0, 0});
    white.CreateSolid({1, 1, 1});
    // Black alone does not hide a texture; transparency has to be switched on as well.
    EXPECT_FALSE(black.IsFullyTransparent());
    for (C3dTexture* t : {&black, &white}) {
        t->SetDecalTransparentColor({0, 0, 0});
        t->SetDecalTransparency(true);
    }
    EXPECT_TRUE(black.IsFullyTransparent());
    EXPECT_FALSE(white.IsFullyTransparent());
    EXPECT_EQ(white.SolidColor(), (C3dColor{1, 1, 1}));
}

TEST(C3dShape, RepaintingTheTextureWornAllOverChangesNothing)
{
    C3dShape sphere;
    sphere.CreateSphere(1.0, 4);
    C3dTexture red, blue;
    red.CreateSolid({1, 0, 0});
    blue.CreateSolid({0, 0, 1});
    // Holds the sphere by reference, so each call sees its current faces, including any added
    // since.
    auto wears = [&sphere](const C3dTexture* texture) {
        for (int f = 0; f < sphere.FaceCount(); ++f)
            if (sphere.FaceTexture(f) != texture)
                return false;
        return true;
    };

    sphere.SetTexture(&red);
    // The revision is taken after the first painting, so an equal value later shows that the
    // repeat was not counted as a change.
    const std::uint64_t painted = sphere.AppearanceRevision();
    sphere.SetTexture(&red);
    EXPECT_EQ(sphere.AppearanceRevision(), painted);

    // Whatever repaints or adds faces since, the whole shape is painted again.
    struct Case {
        const char* what;
        void (*change)(C3dShape& shape, const C3dTexture& other);
    };
    const Case cases[] = {
        {"some faces repainted", [](C3dShape& s, const C3dTexture& other) { s.SetFaceTextures(1, 3, &other); }},
        {"faces added",
         [](C3dShape& s, const C3dTexture&) {
             const Vector3 vertices[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
             const std::int32_t faces[] = {3, 0, 1, 2, 0};
             s.AddFaces(3, vertices, faces, std::size(faces));
         }},
        {"another shape's faces added", [](C3dShape& s, const C3dTexture&) {
             C3dShape cone;
             cone.CreateCone({0, 0, 0}, 1.0, true, {0, 0, 1}, 0.5, true, 6);
             s.AddShapeGeometry(cone);
         }},
        {"rebuilt", [](C3dShape& s, const C3dTexture&) { s.CreateSphere(2.0, 3); }},
    };
    for (const Case& c : cases) {
        // Each row starts from a sphere wholly in red, the state in which a further red painting
        // may be skipped.
        sphere.SetTexture(&red);
        c.change(sphere, blue);
        // Makes sure the change really left some face not red; otherwise the repainting below
        // would prove nothing.
        ASSERT_FALSE(wears(&red)) << c.what;
        sphere.SetTexture(&red);
        EXPECT_TRUE(wears(&red)) << c.what;
    }
}
