#pragma once
// Small vector and rotation helpers of the retargeting, in pose axes (z up).

#include "kit/C3dMatrix.h"

// A segment shorter than this has no direction.
constexpr double kShortest = 1e-9;

inline const Vec3d kAxisX(1, 0, 0), kAxisY(0, 1, 0);

// The matrix with these columns.
C3dMatrix FromColumns(const Vec3d& x, const Vec3d& y, const Vec3d& z);

// The frame of a bone pointing along `direction` with `up` perpendicular.
C3dMatrix BoneFrame(const Vec3d& direction, const Vec3d& up);

// The smallest rotation taking unit vector a onto unit vector b; a half turn
// about `fallbackAxis` (a unit vector perpendicular to a) when they are
// opposite.
C3dMatrix RotationBetween(const Vec3d& a, const Vec3d& b, const Vec3d& fallbackAxis);

// Any unit vector perpendicular to unit vector d.
Vec3d AnyPerpendicular(const Vec3d& d);

// `up` made perpendicular to unit vector d and unit length; zero when it is
// (nearly) parallel to d.
Vec3d PerpendicularPart(const Vec3d& up, const Vec3d& d);

// Unit vector d turned up by `angle` radians in its vertical plane; a
// vertical d stays as it is.
Vec3d Raised(const Vec3d& d, double angle);

// Unit vector d turned in its vertical plane until its z is `rise`; a
// vertical d stays as it is.
Vec3d WithRise(const Vec3d& d, double rise);

// Bends a two-bone limb hanging from `top` (unit directions d1, d2, lengths
// l1, l2) so that its end reaches `target`, or comes as near as the lengths
// allow; the middle joint stays in the limb's bending plane. False when the
// target sits on `top`.
bool BendToReach(const Vec3d& top, const Vec3d& target, double l1, double l2, Vec3d& d1, Vec3d& d2);
