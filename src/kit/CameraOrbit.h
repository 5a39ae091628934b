#pragma once
// Mouse-style camera moves around a point of interest: turning around it,
// moving towards or away from it, and backing off until a box is in view.
// They work on the camera's placement in world coordinates (whatever its
// parent) and keep the kit's projection in mind (C3dStage: half height 0.5 at
// unit distance, near clip 1, far clip 1000).

#include "kit/C3dFrame.h"
#include "kit/Vector3.h"

// The camera never comes nearer to the centre than this (a little beyond the
// near clip) nor goes further than this (half the far clip).
constexpr double kOrbitMinDistance = 1.5;
constexpr double kOrbitMaxDistance = 500.0;
// How the views move with the mouse: degrees turned per pixel dragged, and
// the factor one wheel step (rolled away from the user) multiplies the
// camera's distance by.
constexpr double kOrbitDegreesPerPixel = 0.4;
constexpr double kZoomPerWheelStep = 0.85;
// How far the camera may rise above or sink below the centre, in degrees of
// elevation: short of straight up or down, so the view never flips over.
constexpr double kOrbitMaxPitchDegrees = 89.0;

// Turns the camera around centre, keeping its distance: a positive yaw moves
// it towards its own right about worldUp, a positive pitch raises it towards
// worldUp (clamped to kOrbitMaxPitchDegrees of elevation). Afterwards it looks
// at the centre with worldUp as its up. Nothing happens when the camera sits
// on the centre.
void OrbitCamera(C3dFrame& camera, const Vec3d& centre, double yawDegrees, double pitchDegrees,
                 const Vec3d& worldUp = Vec3d(0, 1, 0));

// Multiplies the camera's distance to centre by factor (below 1 comes closer),
// within [kOrbitMinDistance, kOrbitMaxDistance], moving along the line from
// the centre; the orientation stays. A factor that is not positive is ignored.
void DollyCamera(C3dFrame& camera, const Vec3d& centre, double factor);

// Keeps the view direction and places the camera on the line through the box's
// centre along it, far enough back that the box's bounding sphere fits the view
// of this aspect (width / height) with a small margin, and never so close that
// the sphere reaches the near clip.
void FrameBox(C3dFrame& camera, const Vec3d& boxMin, const Vec3d& boxMax, double aspect);
