/*
 * Pins down the planes that BuildTrianglePlane derives from three corners and how IntersectRay
 * uses them. Nearly all checks share one right triangle in z = 0, whose planes can be worked out
 * by hand. The first test fixes the values of the planes, and the others shoot rays at them,
 * checking both the returned flag and what happens to the output point.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "mesh/ModelMesh.h"

namespace {

void ExpectNear(const Vector3& actual, const Vec3d& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-6);
    EXPECT_NEAR(actual.y, expected.y, 1e-6);
    EXPECT_NEAR(actual.z, expected.z, 1e-6);
}

// Right triangle in the plane z = 0 with legs of length 3 along +x and +y.
TrianglePlane RightTriangle()
{
    return ModelMesh::BuildTrianglePlane({0, 0, 0}, {3, 0, 0}, {0, 3, 0});
}

}  // namespace

TEST(TrianglePlane, HoldsCentroidNormalAndInwardEdgePlanes)
{
    TrianglePlane plane = RightTriangle();
    const double r = 1.0 / std::sqrt(2.0);
    ExpectNear(plane.centroid, {1, 1, 0});
    ExpectNear(plane.normal, {0, 0, 1});
    ExpectNear(plane.edgeNormals[0], {0, 1, 0});
    ExpectNear(plane.edgeNormals[1], {-r, -r, 0});
    ExpectNear(plane.edgeNormals[2], {1, 0, 0});
    EXPECT_DOUBLE_EQ(plane.planeDistance, 0.0);
    EXPECT_DOUBLE_EQ(plane.edgeDistances[0], 0.0);
    // An edge plane holds the points with n . p = d, and the inside has n . p >= d. For the long
    // edge the corner (3, 0, 0) gives -3r, while the centroid gives -2r, which is larger and so
    // inside.
    EXPECT_NEAR(plane.edgeDistances[1], -3.0 * r, 1e-6);
    EXPECT_DOUBLE_EQ(plane.edgeDistances[2], 0.0);

    // Reversed winding: the normal turns over, the plane stays.
    TrianglePlane back = ModelMesh::BuildTrianglePlane({0, 3, 0}, {3, 0, 0}, {0, 0, 0});
    ExpectNear(back.normal, {0, 0, -1});

    // A degenerate triangle has a zero normal and is never hit.
    TrianglePlane flat = ModelMesh::BuildTrianglePlane({0, 0, 0}, {1, 1, 1}, {2, 2, 2});
    EXPECT_EQ(flat.normal, (Vector3{0, 0, 0}));
    Vec3d hit;
    // The ray runs straight through the middle corner (1, 1, 1), so the miss comes from the zero
    // normal and not from the aim.
    EXPECT_FALSE(ModelMesh::IntersectRay(flat, {1, 1, 5}, {0, 0, -1}, hit));
}

TEST(IntersectRay, HitsInsideAndOnTheEdgesOnly)
{
    struct Case {
        const char* name;
        Vec3d origin;
        Vec3d direction;
        bool hits;
        Vec3d hit;
    };
    const Case cases[] = {
        {"through the centroid", {1, 1, 5}, {0, 0, -1}, true, {1, 1, 0}},
        {"from the back side", {1, 1, -5}, {0, 0, 1}, true, {1, 1, 0}},
        {"slanted", {-4, 1, 5}, {1, 0, -1}, true, {1, 1, 0}},
        {"unnormalised direction", {1, 1, 5}, {0, 0, -10}, true, {1, 1, 0}},
        {"on the first edge", {1.5, 0, 5}, {0, 0, -1}, true, {1.5, 0, 0}},
        {"on the long edge", {1.5, 1.5, 5}, {0, 0, -1}, true, {1.5, 1.5, 0}},
        {"on the third edge", {0, 2, 5}, {0, 0, -1}, true, {0, 2, 0}},
        {"on a corner", {3, 0, 5}, {0, 0, -1}, true, {3, 0, 0}},
        {"just outside the first edge", {1, -0.001, 5}, {0, 0, -1}, false, {1, -0.001, 0}},
        {"beyond the long edge", {1.6, 1.6, 5}, {0, 0, -1}, false, {1.6, 1.6, 0}},
        {"plane behind the origin", {1, 1, 5}, {0, 0, 1}, false, {1, 1, 0}},
    };
    const TrianglePlane plane = RightTriangle();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Vec3d hit{-99, -99, -99};
        // The point is compared for misses too: when the ray is not parallel, the crossing with
        // the plane is written even if it lies outside the edges or behind the origin (t = -5 in
        // the last case). Callers must go by the returned flag.
        EXPECT_EQ(ModelMesh::IntersectRay(plane, c.origin, c.direction, hit), c.hits);
        EXPECT_NEAR(hit.x, c.hit.x, 1e-9);
        EXPECT_NEAR(hit.y, c.hit.y, 1e-9);
        EXPECT_NEAR(hit.z, c.hit.z, 1e-9);
    }
}

TEST(IntersectRay, ParallelRayMissesAndLeavesTheHitAlone)
{
    const TrianglePlane plane = RightTriangle();
    // Each direction has no z part, the zero vector included, so its product with the normal is 0
    // and no crossing can be computed.
    for (Vec3d direction : {Vec3d{1, 0, 0}, Vec3d{1, 1, 0}, Vec3d{0, 0, 0}}) {
        Vec3d hit{7, 8, 9};
        EXPECT_FALSE(ModelMesh::IntersectRay(plane, {1, 1, 0}, direction, hit));
        EXPECT_EQ(hit, (Vec3d{7, 8, 9}));
    }
}
