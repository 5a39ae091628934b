#pragma once
// 3 x 3 rotation matrices of the kit, double precision, row-major; vectors are
// columns (component i of M * v is row i of M dotted with v).
//
// The axis builders take degrees and turn them into radians with the kit's own
// factor 0.01745329251994; callers holding radians convert with
// DegreesFromRadians first, so angles take the same round trip everywhere.

#include "kit/Vector3.h"

constexpr double kRadiansToDegrees = 57.29577896211423;
constexpr double kDegreesToRadians = 0.01745329251994;

constexpr double DegreesFromRadians(double radians)
{
    return radians * kRadiansToDegrees;
}

class C3dMatrix {
public:
    double m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

    static C3dMatrix Identity() { return C3dMatrix(); }
    // Rows (1, 0, 0), (0, cos, sin), (0, -sin, cos).
    static C3dMatrix RotationX(double degrees);
    // Rows (cos, 0, -sin), (0, 1, 0), (sin, 0, cos).
    static C3dMatrix RotationY(double degrees);
    // Rows (cos, sin, 0), (-sin, cos, 0), (0, 0, 1).
    static C3dMatrix RotationZ(double degrees);
    // The kit's rotation from three angles: Rx * Ry * Rz.
    static C3dMatrix Rotation(double xDegrees, double yDegrees, double zDegrees);

    C3dMatrix operator*(const C3dMatrix& other) const;
    Vec3d operator*(const Vec3d& v) const
    {
        return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
                m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
    }
    C3dMatrix Transposed() const;
};
