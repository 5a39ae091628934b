/*
 * Covers the exchange of geometry between C3dImportShape and ModelMesh in both directions.
 * ReadIntoMesh copies a shape's vertices, either as they stand relative to a reference frame or in
 * the shape's own coordinates, and splits its polygons into triangles. SetFromMesh goes the other
 * way. Both refuse data that does not fit, and the tests check what the target holds after a
 * refusal.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "kit/C3dScene.h"
#include "mesh/C3dImportShape.h"
#include "mesh/ModelMesh.h"

namespace {

void ExpectAt(const Vector3& actual, const Vec3d& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5);
    EXPECT_NEAR(actual.y, expected.y, 1e-5);
    EXPECT_NEAR(actual.z, expected.z, 1e-5);
}

// One triangle and one quad over five vertices.
std::unique_ptr<C3dImportShape> TriangleAndQuad()
{
    const Vector3 vertices[5] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {2, 2, 0}, {3, 2, 0}};
    // Each face is a corner count followed by its vertex indices, and a 0 in place of a count ends
    // the list.
    const std::int32_t faces[] = {3, 0, 1, 2, 4, 0, 1, 3, 4, 0};
    auto shape = std::make_unique<C3dImportShape>();
    shape->AddFaces(5, vertices, faces, std::size(faces));
    return shape;
}

}  // namespace

TEST(LoadFromShape, VerticesLandWhereTheyStandRelativeToTheReference)
{
    C3dScene scene;
    C3dFrame reference;
    scene.AddChild(&reference);
    reference.SetPosition(&scene, {0, 0, 10});
    auto shape = TriangleAndQuad();
    scene.AddChild(shape.get());
    // Turned a quarter about y (local z along scene x) and moved.
    shape->SetOrientation(&scene, {1, 0, 0}, {0, 1, 0});
    shape->SetPosition(&scene, {5, 0, 0});

    auto mesh = std::make_unique<ModelMesh>();
    ASSERT_TRUE(shape->ReadIntoMesh(*mesh, &reference, false));
    ASSERT_EQ(mesh->vertexCount, 5);
    // Local (0, 0, 1) lies along scene x: R v + P = (6, 0, 0), and (6, 0, -10)
    // from the reference frame. Local (1, 0, 0) = up x direction = scene -z.
    ExpectAt(mesh->vertices[2], {6, 0, -10});
    ExpectAt(mesh->vertices[0], {5, 0, -11});
    ExpectAt(mesh->vertices[1], {5, 1, -10});

    // With the last argument true the placement of shape and reference is ignored, so vertex 2
    // comes back as it was added.
    ASSERT_TRUE(shape->ReadIntoMesh(*mesh, &reference, true));
    ExpectAt(mesh->vertices[2], {0, 0, 1});
}

TEST(LoadFromShape, PolygonsBecomeFansAndTextureDataStays)
{
    auto shape = TriangleAndQuad();
    auto mesh = std::make_unique<ModelMesh>();
    mesh->texCoordCount = 3;
    mesh->AddGroup("kept");
    ASSERT_TRUE(shape->ReadIntoMesh(*mesh, nullptr, true));
    EXPECT_EQ(mesh->triangleCount, 3);
    // The quad 0, 1, 3, 4 is split from its first corner into 0, 1, 3 and 0, 3, 4. The closing 0
    // is compared as well.
    const std::vector<std::int32_t> expected = {3, 0, 1, 2, 3, 0, 1, 3, 3, 0, 3, 4, 0};
    EXPECT_EQ(std::vector<std::int32_t>(mesh->faces, mesh->faces + expected.size()), expected);
    EXPECT_EQ(mesh->texCoordCount, 3);
    EXPECT_EQ(mesh->groupCount, 1);

    // And back: a shape built from the mesh has one face per triangle.
    C3dImportShape rebuilt;
    ASSERT_TRUE(rebuilt.SetFromMesh(*mesh, "copy"));
    EXPECT_EQ(rebuilt.FaceCount(), 3);
    EXPECT_EQ(rebuilt.GetName(), "copy");
}

TEST(LoadFromShape, ShapesBeyondTheCapacitiesAreRefused)
{
    // Only the vertex count is too large; the single triangle uses the first three. The shape
    // itself accepts it, so the refusal comes from the mesh's fixed capacity.
    std::vector<Vector3> vertices(MaxMeshVertices + 1);
    std::vector<std::int32_t> faces = {3, 0, 1, 2, 0};
    C3dImportShape shape;
    ASSERT_TRUE(shape.AddFaces(static_cast<int>(vertices.size()), vertices.data(), faces.data(), faces.size()));
    auto mesh = std::make_unique<ModelMesh>();
    EXPECT_FALSE(shape.ReadIntoMesh(*mesh, nullptr, true));
    EXPECT_EQ(mesh->vertexCount, 0);
}

TEST(C3dImportShape, AMeshWithBadFaceIndicesGivesAnEmptyShape)
{
    auto mesh = std::make_unique<ModelMesh>();
    mesh->vertexCount = 3;
    mesh->triangleCount = 1;
    // Index 7 is outside the 3 vertices. The shape must end up without faces but still take the
    // name.
    const std::int32_t words[5] = {3, 0, 1, 7, 0};
    std::copy(words, words + 5, mesh->faces);
    C3dImportShape shape;
    EXPECT_FALSE(shape.SetFromMesh(*mesh, "broken"));
    EXPECT_EQ(shape.FaceCount(), 0);
    EXPECT_EQ(shape.GetName(), "broken");
}
