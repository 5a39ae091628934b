/*
 * Builds rotations about the axes from sine and cosine and combines them by matrix product. Each
 * result starts as a default C3dMatrix, which is the identity, so an axis builder writes just the
 * four entries of its plane.
 */
#include "kit/C3dMatrix.h"

#include <cmath>

C3dMatrix C3dMatrix::RotationX(double degrees)
{
    double a = degrees * kDegreesToRadians;
    double c = std::cos(a), s = std::sin(a);
    C3dMatrix r;
    // RotationX(90) takes the column (0, 1, 0) to (0, 0, -1).
    r.m[1][1] = c;
    r.m[1][2] = s;
    r.m[2][1] = -s;
    r.m[2][2] = c;
    return r;
}

C3dMatrix C3dMatrix::RotationY(double degrees)
{
    double a = degrees * kDegreesToRadians;
    double c = std::cos(a), s = std::sin(a);
    C3dMatrix r;
    r.m[0][0] = c;
    r.m[0][2] = -s;
    r.m[2][0] = s;
    r.m[2][2] = c;
    return r;
}

C3dMatrix C3dMatrix::RotationZ(double degrees)
{
    double a = degrees * kDegreesToRadians;
    double c = std::cos(a), s = std::sin(a);
    C3dMatrix r;
    r.m[0][0] = c;
    r.m[0][1] = s;
    r.m[1][0] = -s;
    r.m[1][1] = c;
    return r;
}

C3dMatrix C3dMatrix::Rotation(double xDegrees, double yDegrees, double zDegrees)
{
    // With column vectors the rightmost factor acts first: a vector is turned about z, then y,
    // then x.
    return RotationX(xDegrees) * RotationY(yDegrees) * RotationZ(zDegrees);
}

C3dMatrix C3dMatrix::operator*(const C3dMatrix& other) const
{
    C3dMatrix r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.m[i][j] = m[i][0] * other.m[0][j] + m[i][1] * other.m[1][j] + m[i][2] * other.m[2][j];
    return r;
}

C3dMatrix C3dMatrix::Transposed() const
{
    // For a pure rotation the transpose is also the inverse.
    C3dMatrix r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.m[i][j] = m[j][i];
    return r;
}
