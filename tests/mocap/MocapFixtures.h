#pragma once
// Small hand-written BVH files and helpers shared by the motion-capture tests.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "mocap/BvhFile.h"
#include "mocap/JointMap.h"

// A three-joint leg: the root, a hip 3 to the left and 3 down, a knee 15 below
// it and the End Site 15 below that (the ankle). The root's channels are in
// Z X Y order, the others' in Z X Y too. Frames: rest; the thigh turned 30
// degrees about x; the whole body moved and turned 90 degrees about y.
inline const char* const kLegBvh =
    "HIERARCHY\n"
    "ROOT Hips\n"
    "{\n"
    "  OFFSET 0 0 0\n"
    "  CHANNELS 6 Xposition Yposition Zposition Zrotation Xrotation Yrotation\n"
    "  JOINT LeftUpLeg\n"
    "  {\n"
    "    OFFSET 3 -3 0\n"
    "    CHANNELS 3 Zrotation Xrotation Yrotation\n"
    "    JOINT LeftLeg\n"
    "    {\n"
    "      OFFSET 0 -15 0\n"
    "      CHANNELS 3 Zrotation Xrotation Yrotation\n"
    "      End Site\n"
    "      {\n"
    "        OFFSET 0 -15 0\n"
    "      }\n"
    "    }\n"
    "  }\n"
    "}\n"
    "MOTION\n"
    "Frames: 3\n"
    "Frame Time: 0.5\n"
    "0 33 0 0 0 0 0 0 0 0 0 0\n"
    "0 33 0 0 0 0 0 30 0 0 0 0\n"
    "5 30 -2 0 0 90 0 0 0 0 0 0\n";

inline const char* const kLegMap =
    "hip anchor = Hips\n"
    "left hip = LeftUpLeg\n"
    "left knee = LeftLeg\n"
    "left ankle = end of LeftLeg\n";

inline BvhFile ParseOrFail(const std::string& text)
{
    BvhFile bvh;
    BvhError error;
    EXPECT_TRUE(ParseBvh(text, bvh, error)) << error.Text();
    return bvh;
}

inline JointMap MapOrFail(const std::string& text, const BvhFile& bvh)
{
    JointMapText parsed;
    JointMap map;
    BvhError error;
    EXPECT_TRUE(ParseJointMap(text, parsed, error)) << error.Text();
    EXPECT_TRUE(ResolveJointMap(parsed, bvh, true, map, error)) << error.Text();
    return map;
}

// The angle between two vectors in degrees.
inline double DegreesBetween(const Vec3d& a, const Vec3d& b)
{
    const double c = Dot(a, b) / (Length(a) * Length(b));
    return std::acos(std::fmax(-1.0, std::fmin(1.0, c))) * 180.0 / 3.14159265358979323846;
}

inline void ExpectVectorNear(const Vec3d& actual, const Vec3d& expected, double tolerance, const std::string& what = "")
{
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}
