/*
 * Checks the orbit camera functions on a C3dFrame: turning about a centre, changing the distance
 * to it and framing a box. Each test places a camera, calls OrbitCamera, DollyCamera or FrameBox,
 * then reads the result back through the frame's LocalToWorld transform, so the checks rest on
 * geometry and not on any stored angles. The functions change the frame in place, so successive
 * calls in a test build on one another. Expected limits come from the kOrbit constants, and the
 * view's extent from C3dStage.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "KitExpect.h"
#include "kit/C3dMatrix.h"
#include "kit/C3dStage.h"
#include "kit/CameraOrbit.h"

namespace {

Vec3d PositionOf(const C3dFrame& camera)
{
    return camera.LocalToWorld().translation;
}

// The camera looks along its own +z axis, so turning (0, 0, 1) into world space gives the view
// direction.
Vec3d DirectionOf(const C3dFrame& camera)
{
    return camera.LocalToWorld().ApplyToVector({0, 0, 1});
}

// Elevation of the camera above the centre, in degrees, about the up axis.
double Elevation(const C3dFrame& camera, const Vec3d& centre, const Vec3d& up)
{
    // The dot product of two unit vectors is the sine of the elevation. A camera at (0, 5, -5)
    // about the origin with y up gives 0.707, so 45 degrees.
    Vec3d out = Normalize(PositionOf(camera) - centre);
    return std::asin(Dot(out, Normalize(up))) * kRadiansToDegrees;
}

// Positions and directions are narrowed to float here, so results read back need a tolerance. The
// up vector must not be parallel to the direction.
void Place(C3dFrame& camera, const Vec3d& position, const Vec3d& direction, const Vec3d& up)
{
    camera.SetPosition(nullptr, position.ToFloat());
    camera.SetOrientation(nullptr, direction.ToFloat(), up.ToFloat());
}

// Yaw and pitch are changes in degrees, while elevation is the absolute angle reached. In the z up
// row the camera starts 16.7 degrees below the centre, so a pitch of 20 leaves it at about 3.3.
struct OrbitCase {
    const char* name;
    Vec3d position, direction, up;  // starting placement
    Vec3d centre, worldUp;
    double yaw, pitch;
    double elevation;  // expected afterwards, degrees
};

const OrbitCase kOrbits[] = {
    {"level quarter turn", {0, 0, -10}, {0, 0, 1}, {0, 1, 0}, {0, 0, 0}, {0, 1, 0}, 90, 0, 0},
    {"turn and rise", {3, 2, -10}, {0, 0, 1}, {0, 1, 0}, {3, 2, 0}, {0, 1, 0}, -30, 40, 40},
    {"rise stops short of the top", {0, 0, -10}, {0, 0, 1}, {0, 1, 0}, {0, 0, 0}, {0, 1, 0}, 0, 120,
     kOrbitMaxPitchDegrees},
    {"sink stops short of the bottom", {0, 5, -5}, {0, -1, 1}, {0, 1, 0}, {0, 0, 0}, {0, 1, 0}, 10, -200,
     -kOrbitMaxPitchDegrees},
    {"camera off axis is turned to face the centre", {10, 0, 0}, {0, 0, 1}, {0, 1, 0}, {0, 0, 0}, {0, 1, 0}, 0,
     0, 0},
    {"z up scene as the main window's", {-100, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, 0, 30}, {0, 0, 1}, 45, 20,
     20 - std::asin(30 / std::hypot(100.0, 30.0)) * kRadiansToDegrees},
    {"from straight above", {0, 50, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, 0}, {0, 1, 0}, 0, -10,
     80},
};

}  // namespace

TEST(CameraOrbitTest, OrbitKeepsDistanceAndLooksAtTheCentre)
{
    for (const OrbitCase& c : kOrbits) {
        SCOPED_TRACE(c.name);
        C3dFrame camera;
        Place(camera, c.position, c.direction, c.up);
        const double before = Length(c.position - c.centre);
        OrbitCamera(camera, c.centre, c.yaw, c.pitch, c.worldUp);
        // The tolerance grows with the distance: 0.001 for a camera 10 units away.
        EXPECT_NEAR(Length(PositionOf(camera) - c.centre), before, 1e-4 * before);
        // The centre lies straight ahead.
        ExpectNear(Normalize(DirectionOf(camera)), Normalize(c.centre - PositionOf(camera)), 1e-5);
        EXPECT_NEAR(Elevation(camera, c.centre, c.worldUp), c.elevation, 1e-3);
        // The view stays upright: the camera's up leans towards the world's.
        EXPECT_GT(Dot(camera.LocalToWorld().ApplyToVector({0, 1, 0}), Normalize(c.worldUp)), 0.0);
    }
}

TEST(CameraOrbitTest, PositiveYawMovesTheCameraToItsRightAndBackAgain)
{
    C3dFrame camera;
    Place(camera, {0, 0, -10}, {0, 0, 1}, {0, 1, 0});
    // Screen right is up x direction = (1, 0, 0) here.
    OrbitCamera(camera, {0, 0, 0}, 90, 0);
    ExpectNear(PositionOf(camera), {10, 0, 0}, 1e-4);
    // Continues from (10, 0, 0), so this turn has to undo the previous one exactly.
    OrbitCamera(camera, {0, 0, 0}, -90, 0);
    ExpectNear(PositionOf(camera), {0, 0, -10}, 1e-4);
    OrbitCamera(camera, {0, 0, 0}, 0, 30);
    EXPECT_GT(PositionOf(camera).y, 0.0);
}

TEST(CameraOrbitTest, RepeatedPitchNeverFlipsTheView)
{
    C3dFrame camera;
    Place(camera, {0, 0, -10}, {0, 0, 1}, {0, 1, 0});
    // Twenty steps of 15 degrees add up to 300, which would carry the camera over the top if the
    // pitch were not held at the limit.
    for (int i = 0; i < 20; ++i) {
        OrbitCamera(camera, {0, 0, 0}, 7, 15);
        EXPECT_LE(Elevation(camera, {0, 0, 0}, {0, 1, 0}), kOrbitMaxPitchDegrees + 1e-6);
    }
    // The excess pitch must not be remembered: the first step down takes effect from the limit at
    // once.
    OrbitCamera(camera, {0, 0, 0}, 0, -10);
    EXPECT_NEAR(Elevation(camera, {0, 0, 0}, {0, 1, 0}), kOrbitMaxPitchDegrees - 10, 1e-3);
}

TEST(CameraOrbitTest, DollyScalesTheDistanceWithinLimits)
{
    struct Case {
        double start, factor, expected;
    } const cases[] = {
        {20, 0.5, 10},
        {20, 2.0, 40},
        {20, 0.001, kOrbitMinDistance},
        {20, 1000, kOrbitMaxDistance},
        {20, 0.0, 20},   // ignored
        {20, -2.0, 20},  // ignored
        {0, 2.0, kOrbitMinDistance},  // on the centre: backs off along the view
    };
    const Vec3d centre{1, 2, 3};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " x " << c.factor);
        C3dFrame camera;
        Place(camera, centre - Vec3d(0, 0, c.start), {0, 0, 1}, {0, 1, 0});
        // Orbiting keeps the distance, so c.start still holds when the dolly begins.
        OrbitCamera(camera, centre, 30, 20);  // off the axes
        DollyCamera(camera, centre, c.factor);
        EXPECT_NEAR(Length(PositionOf(camera) - centre), c.expected, 1e-4 * c.expected);
        ExpectNear(Normalize(DirectionOf(camera)), Normalize(centre - PositionOf(camera)), 1e-5);
    }
}

TEST(CameraOrbitTest, FramedBoxCornersProjectInsideTheView)
{
    struct Case {
        Vec3d min, max;
        double aspect;
        Vec3d direction;
    } const cases[] = {
        {{-1, -1, -1}, {1, 1, 1}, 1.0, {0, 0, 1}},
        {{10, 0, -3}, {12, 60, 3}, 1.6, {1, -0.3, 0.2}},  // tall figure, wide view
        {{-40, -2, -2}, {40, 2, 2}, 0.5, {0, 0, -1}},      // wide thing, tall view
        {{0.1, 0.1, 0.1}, {0.2, 0.2, 0.2}, 1.0, {0, 1, 0}},  // tiny: kept beyond the near clip
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "aspect " << c.aspect);
        C3dFrame camera;
        // The slight z in the up vector keeps it from being parallel to the direction (0, 1, 0) of
        // the last case.
        Place(camera, {500, 500, 500}, c.direction, {0, 1, 0.1});
        Vector3 before, up;
        camera.GetOrientation(nullptr, before, up);
        FrameBox(camera, c.min, c.max, c.aspect);
        Vector3 after;
        camera.GetOrientation(nullptr, after, up);
        // Framing may only move the camera, never turn it.
        ExpectNear(after, before, 1e-6);
        const Vec3d centre = (c.min + c.max) * 0.5;
        ExpectNear(Normalize(centre - PositionOf(camera)), Normalize(Vec3d(after)), 1e-5);
        for (int corner = 0; corner < 8; ++corner) {
            // The three bits of the corner number choose max or min for x, y and z: corner 5 is
            // max.x, min.y, max.z.
            Vec3d p{corner & 1 ? c.max.x : c.min.x, corner & 2 ? c.max.y : c.min.y, corner & 4 ? c.max.z : c.min.z};
            Vec3d local = camera.InverseTransform(p);
            // Must hold before the divisions below, which project the corner onto the plane at
            // depth 1.
            ASSERT_GT(local.z, C3dStage::kNearClip);
            EXPECT_LT(std::abs(local.x / local.z), C3dStage::kHalfHeight * c.aspect);
            EXPECT_LT(std::abs(local.y / local.z), C3dStage::kHalfHeight);
        }
    }
}

TEST(CameraOrbitTest, FramingFillsMostOfTheView)
{
    // Not only inside: a framed sphere spans most of the narrower side.
    C3dFrame camera;
    Place(camera, {0, 0, -1}, {0, 0, 1}, {0, 1, 0});
    FrameBox(camera, {-5, -5, -5}, {5, 5, 5}, 2.0);
    double distance = Length(PositionOf(camera));
    // Half the diagonal of the box, the square root of 5² + 5² + 5², about 8.66. With an aspect of
    // 2.0 the height is the narrower side, so that is what it is measured against.
    double radius = std::sqrt(75.0);
    double visibleHalfHeight = C3dStage::kHalfHeight * distance;
    EXPECT_GT(radius / visibleHalfHeight, 0.75);
}
