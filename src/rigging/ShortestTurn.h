#pragma once
// Turning a vector along with a direction: the rotation that takes unit
// vector `from` onto unit vector `to` the shortest way, applied to `v`. When
// the two are opposite, half a turn about an axis across them.

#include "kit/Vector3.h"

Vec3d TurnShortest(const Vec3d& from, const Vec3d& to, const Vec3d& v);
