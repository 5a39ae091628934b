#include "kit/CameraOrbit.h"

#include <algorithm>
#include <cmath>

#include "kit/C3dMatrix.h"
#include "kit/C3dStage.h"

namespace {

// Room around a framed box, as a factor on its bounding sphere's radius.
constexpr double kFrameMargin = 1.1;

Vec3d WorldPosition(const C3dFrame& camera)
{
    return camera.LocalToWorld().translation;
}

Vec3d WorldDirection(const C3dFrame& camera)
{
    return Normalize(camera.LocalToWorld().ApplyToVector(Vec3d(0, 0, 1)));
}

Vec3d WorldUpOf(const C3dFrame& camera)
{
    return Normalize(camera.LocalToWorld().ApplyToVector(Vec3d(0, 1, 0)));
}

// The horizontal (perpendicular to up) part of v, unit length; zero when v is
// along up.
Vec3d Horizontal(const Vec3d& v, const Vec3d& up)
{
    Vec3d h = v - up * Dot(v, up);
    return Length(h) < 1e-9 ? Vec3d() : Normalize(h);
}

}  // namespace

void OrbitCamera(C3dFrame& camera, const Vec3d& centre, double yawDegrees, double pitchDegrees, const Vec3d& worldUp)
{
    const Vec3d up = Normalize(worldUp);
    const Vec3d offset = WorldPosition(camera) - centre;
    const double distance = Length(offset);
    if (distance == 0.0 || up == Vec3d())
        return;
    const Vec3d out = offset * (1.0 / distance);

    // Where the camera stands around the centre: a horizontal bearing and an
    // elevation. Straight above or below, the bearing comes from the way the
    // camera faces (its up then points where it looks, seen from above).
    Vec3d bearing = Horizontal(out, up);
    if (bearing == Vec3d())
        bearing = Horizontal(-WorldDirection(camera), up);
    if (bearing == Vec3d())
        bearing = Horizontal(Dot(out, up) > 0 ? -WorldUpOf(camera) : WorldUpOf(camera), up);
    if (bearing == Vec3d())
        return;
    const double elevation = std::asin(std::clamp(Dot(out, up), -1.0, 1.0)) * kRadiansToDegrees;

    // The camera's right seen from above: up x direction, the direction being
    // -bearing.
    const Vec3d right = Cross(up, -bearing);
    const double yaw = yawDegrees * kDegreesToRadians;
    const Vec3d turned = Normalize(bearing * std::cos(yaw) + right * std::sin(yaw));
    const double pitch =
        std::clamp(elevation + pitchDegrees, -kOrbitMaxPitchDegrees, kOrbitMaxPitchDegrees) * kDegreesToRadians;
    const Vec3d placed = turned * std::cos(pitch) + up * std::sin(pitch);

    camera.SetPosition(nullptr, (centre + placed * distance).ToFloat());
    camera.SetOrientation(nullptr, (-placed).ToFloat(), up.ToFloat());
}

void DollyCamera(C3dFrame& camera, const Vec3d& centre, double factor)
{
    if (!(factor > 0.0))
        return;
    const Vec3d offset = WorldPosition(camera) - centre;
    const double distance = Length(offset);
    // On the centre there is no line to move along: back off along the view.
    const Vec3d out = distance > 0.0 ? offset * (1.0 / distance) : -WorldDirection(camera);
    const double wanted = std::clamp(distance * factor, kOrbitMinDistance, kOrbitMaxDistance);
    camera.SetPosition(nullptr, (centre + out * wanted).ToFloat());
}

void FrameBox(C3dFrame& camera, const Vec3d& boxMin, const Vec3d& boxMax, double aspect)
{
    if (!(aspect > 0.0))
        aspect = 1.0;
    const Vec3d centre = (boxMin + boxMax) * 0.5;
    const double radius = Length(boxMax - boxMin) * 0.5;
    // The narrower of the view's two half angles decides.
    const double halfTan = C3dStage::kHalfHeight * std::min(1.0, aspect);
    const double fit = radius * kFrameMargin / std::sin(std::atan(halfTan));
    const double distance = std::max(fit, radius + kOrbitMinDistance);
    const Vec3d direction = WorldDirection(camera);
    camera.SetPosition(nullptr, (centre - direction * distance).ToFloat());
}
