#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "HumanoidFamily.h"
#include "mesh/MeshReaders.h"
#include "rigging/SkeletonFit.h"

namespace {

using humanoidfamily::Character;
using humanoidfamily::Variant;

TriangleSoup SoupOf(const ModelMesh& mesh)
{
    return TriangleSoup::FromMesh(mesh);
}

AxisTurn Inverse(const AxisTurn& turn)
{
    AxisTurn back;
    for (int i = 0; i < 3; ++i) {
        back.from[turn.from[i]] = i;
        back.sign[turn.from[i]] = turn.sign[i];
    }
    return back;
}

// Every rotation that maps axes onto axes.
std::vector<AxisTurn> Rotations()
{
    std::vector<AxisTurn> turns;
    const int orders[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    for (const auto& order : orders)
        for (int signs = 0; signs < 8; ++signs) {
            AxisTurn turn;
            for (int i = 0; i < 3; ++i) {
                turn.from[i] = order[i];
                turn.sign[i] = (signs >> i) & 1 ? -1 : 1;
            }
            if (turn.Determinant() > 0)
                turns.push_back(turn);
        }
    return turns;
}

// The largest distance of a fitted joint from its known place, as a share
// of the body's height.
double WorstError(const SkeletonFit& fit, const std::array<Vec3d, kJointCount>& known, double height,
                  const std::vector<int>& joints, int* worst = nullptr)
{
    double error = 0;
    for (int j : joints) {
        const double e = Length(fit.joints[j] - known[j]) / height;
        if (e > error) {
            error = e;
            if (worst)
                *worst = j;
        }
    }
    return error;
}

std::vector<int> AllJoints()
{
    std::vector<int> all(kJointCount);
    for (int j = 0; j < kJointCount; ++j)
        all[j] = j;
    return all;
}

}  // namespace

// The sample character stands in the file lying, upside down, facing any
// way, scaled to 1.8 or 500 units and moved, mirrored or not; the fit turns
// it back and finds its joints within 3% of its height.
TEST(SkeletonFit, FindsTheSampleCharactersJointsHoweverItIsTurned)
{
    const Character sample = humanoidfamily::Build(Variant{"sample"});
    const double scales[3] = {1.8 / sample.height, 1.0, 500.0 / sample.height};
    const std::vector<AxisTurn> rotations = Rotations();
    ASSERT_EQ(rotations.size(), 24u);
    for (std::size_t r = 0; r < rotations.size(); ++r) {
        const bool mirrored = r % 2 == 1;
        const AxisTurn placed =
            mirrored ? rotations[r].After(AxisTurn::Of(ModelTransform::FlipY)) : rotations[r];
        const double scale = scales[r % 3];
        const Vec3d offset = Vec3d(13, -7, 21) * scale;
        TriangleSoup soup = SoupOf(*sample.mesh);
        for (Vec3d& p : soup.points)
            p = placed.Apply(p) * scale + offset;

        // The fit is told the model is mirrored exactly when it is.
        const SkeletonFit fit = FitSkeleton(soup, placed.Determinant());
        ASSERT_TRUE(fit.fitted) << "rotation " << r << ": " << fit.reason;
        EXPECT_EQ(fit.turn, Inverse(placed)) << "rotation " << r;
        EXPECT_TRUE(fit.estimated.empty()) << "rotation " << r << ": " << fit.estimated.front();
        std::array<Vec3d, kJointCount> known;
        for (int j = 0; j < kJointCount; ++j)
            known[j] = fit.turn.Apply(placed.Apply(sample.joints[j]) * scale + offset);
        int worst = 0;
        EXPECT_LT(WorstError(fit, known, sample.height * scale, AllJoints(), &worst), 0.03)
            << "rotation " << r << ", joint " << JointNames[worst];
        EXPECT_NEAR(fit.height, sample.height * scale, 0.02 * sample.height * scale);
    }
}

// Characters of other builds and poses, with known joints: the joints the
// geometry shows land within 3% of the height, within 5% where a landmark
// had to be estimated; the rest follow from them.
TEST(SkeletonFit, FindsTheJointsOfCharactersOfManyBuildsAndPoses)
{
    struct Case {
        Variant variant;
        std::vector<std::string> estimated;
    };
    const std::vector<Case> cases = {
        {{"A-pose", 1.0, 1.0, 1.0, 45.0}, {}},
        {{"arms hanging", 1.0, 1.0, 1.0, 70.0}, {}},
        {{"long legs", 1.15, 0.9}, {}},
        {{"short legs, long arms", 0.85, 1.1, 1.15, 30.0}, {}},
        {{"wide stance", 1.0, 1.0, 1.0, 40.0, 14.0}, {}},
        {{"big head", 0.9, 0.9, 0.9, 20.0, 0.0, 1.6}, {}},
        {{"skirt", 1.0, 1.0, 1.0, 45.0, 0.0, 1.0, true}, {"hips"}},
    };
    for (const Case& c : cases) {
        const Character character = humanoidfamily::Build(c.variant);
        const SkeletonFit fit = FitSkeleton(SoupOf(*character.mesh), 1);
        ASSERT_TRUE(fit.fitted) << c.variant.name << ": " << fit.reason;
        EXPECT_TRUE(fit.turn.IsIdentity()) << c.variant.name;
        EXPECT_EQ(fit.estimated, c.estimated) << c.variant.name;
        int worst = 0;
        const double tolerance = c.estimated.empty() ? 0.03 : 0.05;
        EXPECT_LT(WorstError(fit, character.joints, character.height, humanoidfamily::MajorJoints(), &worst),
                  tolerance)
            << c.variant.name << ", joint " << JointNames[worst];
    }
}
