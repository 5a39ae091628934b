/*
 * Checks the axis-aligned turns and mirrors: what each command does to a point, how turns combine,
 * and how one is built from two directions. Turns are compared exactly, without a tolerance.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "rigging/AxisTurn.h"

TEST(AxisTurn, EachTransformMovesAPointAsItsCommandDoes)
{
    // The three coordinates differ in size, so a swapped axis or a wrong sign shows in the result.
    const Vec3d p(1, 2, 3);
    const std::array<std::pair<ModelTransform, Vec3d>, 6> cases = {{
        {ModelTransform::RotateX, {1, 3, -2}},
        {ModelTransform::RotateY, {-3, 2, 1}},
        {ModelTransform::RotateZ, {2, -1, 3}},
        {ModelTransform::FlipX, {-1, 2, 3}},
        {ModelTransform::FlipY, {1, -2, 3}},
        {ModelTransform::FlipZ, {1, 2, -3}},
    }};
    for (const auto& [transform, expected] : cases)
        EXPECT_EQ(AxisTurn::Of(transform).Apply(p), expected) << TransformName(transform);
}

TEST(AxisTurn, EveryTurnIsReachedByTheShortestListOfTransforms)
{
    int mirrors = 0;
    for (const AxisTurn& turn : AllAxisTurns()) {
        const std::vector<ModelTransform> steps = TransformsFor(turn);
        AxisTurn done;
        int flips = 0;
        for (ModelTransform step : steps) {
            // The new step is applied after those already done, so the order of the list matters.
            done = AxisTurn::Of(step).After(done);
            flips += step == ModelTransform::FlipX || step == ModelTransform::FlipY || step == ModelTransform::FlipZ;
        }
        EXPECT_EQ(done, turn);
        EXPECT_TRUE(turn.Inverse().After(turn).IsIdentity());
        // A mirror needs one flip and never more; a rotation needs none.
        EXPECT_EQ(flips, turn.Determinant() < 0 ? 1 : 0);
        mirrors += turn.Determinant() < 0;
    }
    // Three axes can be ordered in 6 ways with 8 choices of sign, 48 turns in all, and half of
    // them are mirrors.
    EXPECT_EQ(mirrors, 24);
    EXPECT_TRUE(TransformsFor(AxisTurn::Identity()).empty());
}

TEST(AxisTurn, MappingTakesOneDirectionOntoAnotherWithTheAskedDeterminant)
{
    // Two directions leave only the sign of the third axis open: +z goes to -x for determinant 1
    // and to +x for -1.
    for (int determinant : {1, -1}) {
        // Up along -y onto +z, the left along +x onto +y.
        const AxisTurn turn = AxisTurn::Mapping(1, -1, 2, 1, 0, 1, 1, 1, determinant);
        EXPECT_EQ(turn.Apply({0, -1, 0}), Vec3d(0, 0, 1));
        EXPECT_EQ(turn.Apply({1, 0, 0}), Vec3d(0, 1, 0));
        EXPECT_EQ(turn.Determinant(), determinant);
    }
}
