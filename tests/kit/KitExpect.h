/*
 * Compares two vectors component by component; a failing component is reported without stopping
 * the test.
 */
#pragma once
#include <gtest/gtest.h>

#include "kit/Vector3.h"

// Component-wise closeness of two vectors.
inline void ExpectNear(const Vec3d& actual, const Vec3d& expected, double tolerance = 1e-5)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}
