/*
 * Rotates a vector by the turn between two unit directions; parallel and opposite ones, whose
 * cross product gives no axis, are handled apart.
 */
#include "rigging/ShortestTurn.h"

#include <cmath>

Vec3d TurnShortest(const Vec3d& from, const Vec3d& to, const Vec3d& v)
{
    const Vec3d axis = Cross(from, to);
    const double sine = Length(axis), cosine = Dot(from, to);
    if (sine < 1e-9) {
        if (cosine > 0)
            return v;
        const Vec3d helper = std::abs(from.x) < 0.9 ? Vec3d(1, 0, 0) : Vec3d(0, 0, 1);
        const Vec3d k = Normalize(Cross(from, helper));
        // Keeps v's part along k and flips the rest.
        return k * (2 * Dot(k, v)) - v;
    }
    const Vec3d k = axis * (1.0 / sine);
    // Rodrigues' formula.
    return v * cosine + Cross(k, v) * sine + k * (Dot(k, v) * (1 - cosine));
}
