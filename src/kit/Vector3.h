#pragma once
// Vector3 is the stored form of every position, direction and up vector:
// three single-precision floats. Arithmetic is done in double precision on
// Vec3d and rounded back to float only where a Vector3 is stored.

#include <algorithm>
#include <cmath>

struct Vector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    friend bool operator==(const Vector3&, const Vector3&) = default;
};

struct Vec3d {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    constexpr Vec3d() = default;
    constexpr Vec3d(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}
    constexpr Vec3d(const Vector3& v) : x(v.x), y(v.y), z(v.z) {}  // NOLINT: widening is exact

    // Rounds each component to float.
    constexpr Vector3 ToFloat() const
    {
        return Vector3{static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
    }

    // Component k: 0 x, 1 y, 2 z.
    constexpr double Axis(int k) const { return k == 0 ? x : k == 1 ? y : z; }

    constexpr Vec3d operator+(const Vec3d& o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3d operator-(const Vec3d& o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3d operator-() const { return {-x, -y, -z}; }
    constexpr Vec3d operator*(double s) const { return {x * s, y * s, z * s}; }
    Vec3d& operator+=(const Vec3d& o) { x += o.x; y += o.y; z += o.z; return *this; }
    Vec3d& operator-=(const Vec3d& o) { x -= o.x; y -= o.y; z -= o.z; return *this; }

    friend bool operator==(const Vec3d&, const Vec3d&) = default;
};

constexpr double Dot(const Vec3d& a, const Vec3d& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

constexpr Vec3d Cross(const Vec3d& a, const Vec3d& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// The smaller and the larger of each coordinate: the corners of a box grown
// by a point.
inline Vec3d MinOf(const Vec3d& a, const Vec3d& b)
{
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
}

inline Vec3d MaxOf(const Vec3d& a, const Vec3d& b)
{
    return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
}

inline double Length(const Vec3d& v)
{
    return std::sqrt(Dot(v, v));
}

// Unit vector along v; a zero vector stays zero.
inline Vec3d Normalize(const Vec3d& v)
{
    double length = Length(v);
    if (length == 0.0)
        return v;
    return {v.x / length, v.y / length, v.z / length};
}
