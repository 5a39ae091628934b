// Vector and rotation helpers of the retargeting.

#include "mocap/RetargetGeometry.h"

#include <algorithm>
#include <cmath>

// Each vector fills a column, so the matrix sends x, y and z axes to the first, second and third
// argument.
C3dMatrix FromColumns(const Vec3d& x, const Vec3d& y, const Vec3d& z)
{
    C3dMatrix m;
    const Vec3d* columns[3] = {&x, &y, &z};
    for (int k = 0; k < 3; ++k) {
        m.m[0][k] = columns[k]->x;
        m.m[1][k] = columns[k]->y;
        m.m[2][k] = columns[k]->z;
    }
    return m;
}

C3dMatrix BoneFrame(const Vec3d& direction, const Vec3d& up)
{
    // Direction x up gives a right-handed frame, a pure rotation only when both are unit length
    // and perpendicular.
    return FromColumns(direction, up, Cross(direction, up));
}

C3dMatrix RotationBetween(const Vec3d& a, const Vec3d& b, const Vec3d& fallbackAxis)
{
    const Vec3d v = Cross(a, b);
    const double c = Dot(a, b);
    C3dMatrix r;
    // Opposite vectors have no cross product to turn about and would make 1 / (1 + c) blow up,
    // hence the half turn about n.
    if (c < -1.0 + 1e-12) {
        const Vec3d& n = fallbackAxis;
        const double axis[3] = {n.x, n.y, n.z};
        for (int i = 0; i < 3; ++i)
            for (int k = 0; k < 3; ++k)
                r.m[i][k] = 2.0 * axis[i] * axis[k] - (i == k ? 1.0 : 0.0);
        return r;
    }
    // Rodrigues: I + [v]x + [v]x^2 / (1 + c).
    const double cross[3][3] = {{0, -v.z, v.y}, {v.z, 0, -v.x}, {-v.y, v.x, 0}};
    // For a = x and b = y, v is (0, 0, 1) and c is 0, so f is 1 and the result is a quarter turn
    // about z.
    const double f = 1.0 / (1.0 + c);
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k) {
            double square = 0.0;
            for (int n = 0; n < 3; ++n)
                square += cross[i][n] * cross[n][k];
            r.m[i][k] = (i == k ? 1.0 : 0.0) + cross[i][k] + square * f;
        }
    return r;
}

Vec3d AnyPerpendicular(const Vec3d& d)
{
    // Crossing with an axis nearly parallel to d would leave almost nothing to normalize.
    const Vec3d other = std::fabs(d.x) < 0.9 ? kAxisX : Vec3d(0, 0, 1);
    return Normalize(Cross(d, other));
}

Vec3d PerpendicularPart(const Vec3d& up, const Vec3d& d)
{
    const Vec3d u = up - d * Dot(up, d);
    return Length(u) < 1e-6 ? Vec3d() : Normalize(u);
}

Vec3d WithRise(const Vec3d& d, double rise)
{
    const double across = std::hypot(d.x, d.y);
    if (across < 1e-12)
        return d;
    // The heading stays and the horizontal part shrinks to keep unit length: (1, 0, 0) with rise
    // 0.6 becomes (0.8, 0, 0.6).
    const double scale = std::sqrt(std::max(0.0, 1.0 - rise * rise)) / across;
    return {d.x * scale, d.y * scale, rise};
}

bool BendToReach(const Vec3d& top, const Vec3d& target, double l1, double l2, Vec3d& d1, Vec3d& d2)
{
    Vec3d toTarget = target - top;
    double reach = Length(toTarget);
    if (reach < kShortest)
        return false;
    // Staying just inside the lengths the two bones can span keeps the triangle from degenerating,
    // and reach above zero when l1 equals l2.
    const double longest = (l1 + l2) * (1.0 - 1e-9), shortest = std::fabs(l1 - l2) * (1.0 + 1e-9) + 1e-9;
    const double clamped = std::clamp(reach, shortest, longest);
    toTarget = toTarget * (clamped / reach);
    reach = clamped;
    const Vec3d u = toTarget * (1.0 / reach);
    // Law of cosines: the middle joint lies this far along the line to the target and `out` beside
    // it. Lengths 5 and 5 with reach 6 give 3 and 4.
    const double along = (l1 * l1 - l2 * l2 + reach * reach) / (2.0 * reach);
    const double out = std::sqrt(std::max(0.0, l1 * l1 - along * along));
    // A straight limb has no bending plane, so any perpendicular serves.
    Vec3d bend = PerpendicularPart(d1, u);
    if (Length(bend) == 0.0)
        bend = AnyPerpendicular(u);
    const Vec3d middle = top + u * along + bend * out;
    d1 = Normalize(middle - top);
    d2 = Normalize(top + toTarget - middle);
    return true;
}

Vec3d Raised(const Vec3d& d, double angle)
{
    const double across = std::hypot(d.x, d.y);
    if (angle == 0.0 || across < 1e-12)
        return d;
    // A pitch past vertical makes the cosine negative, which flips the heading.
    const double pitch = std::atan2(d.z, across) + angle;
    const double c = std::cos(pitch) / across;
    return {d.x * c, d.y * c, std::sin(pitch)};
}

