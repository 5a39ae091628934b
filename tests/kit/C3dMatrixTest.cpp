#include <gtest/gtest.h>

#include "KitExpect.h"
#include "kit/C3dMatrix.h"

TEST(C3dMatrix, AxisRotationsHaveTheKitsRows)
{
    // A quarter turn: Rz sends +x to -y, Ry sends +x to +z, Rx sends +y to -z.
    ExpectNear(C3dMatrix::RotationZ(90) * Vec3d(1, 0, 0), {0, -1, 0});
    ExpectNear(C3dMatrix::RotationY(90) * Vec3d(1, 0, 0), {0, 0, 1});
    ExpectNear(C3dMatrix::RotationX(90) * Vec3d(0, 1, 0), {0, 0, -1});
}

TEST(C3dMatrix, RotationIsRxRyRz)
{
    C3dMatrix combined = C3dMatrix::Rotation(10, 20, 30);
    C3dMatrix expected = C3dMatrix::RotationX(10) * (C3dMatrix::RotationY(20) * C3dMatrix::RotationZ(30));
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(combined.m[i][j], expected.m[i][j], 1e-12);
}

TEST(C3dMatrix, DegreesTakeTheKitsRoundTrip)
{
    // The two conversion constants are not exact inverses; both are used.
    double radians = 1.0;
    double degrees = DegreesFromRadians(radians);
    EXPECT_DOUBLE_EQ(degrees, 57.29577896211423);
    C3dMatrix r = C3dMatrix::RotationZ(degrees);
    EXPECT_DOUBLE_EQ(r.m[0][0], std::cos(57.29577896211423 * 0.01745329251994));
}
