// The fit and the binding judged on real characters nobody here made,
// against landmarks and body regions placed by hand: how far each fitted
// landmark lies from the hand-placed one (a share of the height), and which
// share of the triangles is bound to a bone of the region they belong to.
// Each character keeps at least the accuracy it has reached; the table of
// every figure is printed with the results.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "LabelledCharacters.h"
#include "SampleModels.h"
#include "rigging/BodyBinding.h"
#include "rigging/SkeletonFit.h"

namespace {

struct Measures {
    bool fitted = false;
    std::string reason;
    double worstLandmark = 0;  // share of the height
    std::string worstName;
    double medianLandmark = 0;
    double boundRight = 0;     // share of the labelled triangles
    std::vector<int> emptyLimbBones;
    int counted = 0;
};

Measures Measure(const labelled::Character& character, const TriangleSoup& soup)
{
    Measures m;
    // The files are read as right-handed: the fit mirrors them, as the
    // window does for a file from a right-handed tool.
    const SkeletonFit fit = FitSkeleton(soup, -1);
    m.fitted = fit.fitted;
    m.reason = fit.reason;
    if (!fit.fitted)
        return m;
    const AxisTurn back = fit.turn.Inverse();

    std::vector<double> errors;
    for (const auto& [name, at] : character.landmarks) {
        const Vec3d fitted = character.ToFrame(back.Apply(fit.joints[labelled::LandmarkJoint(name)]));
        const double error = Length(fitted - at) / character.height;
        errors.push_back(error);
        if (error > m.worstLandmark) {
            m.worstLandmark = error;
            m.worstName = name;
        }
    }
    std::sort(errors.begin(), errors.end());
    m.medianLandmark = errors[errors.size() / 2];

    BodyBindingInput input;
    for (const Vec3d& p : soup.points)
        input.points.push_back(fit.turn.Apply(p));
    input.triangles = soup.triangles;
    input.joints = fit.joints;
    input.active.fill(true);
    const BodyBindingResult bound = BindToBody(input);
    std::map<int, int> perBone;
    int right = 0;
    for (std::size_t t = 0; t < soup.triangles.size(); ++t) {
        const auto& tri = soup.triangles[t];
        const Vec3d centre = (soup.points[tri[0]] + soup.points[tri[1]] + soup.points[tri[2]]) * (1.0 / 3.0);
        ++perBone[bound.bone[t]];
        const std::string region = character.RegionOf(centre);
        if (region == "ignore")
            continue;
        ++m.counted;
        right += labelled::BoneFitsRegion(bound.bone[t], region);
    }
    m.boundRight = m.counted ? double(right) / m.counted : 0.0;
    // For a look at the figures: the fitted joints (file coordinates) and
    // each triangle's bone, for scripts/labelled-pictures --fit.
    if (const char* folder = std::getenv("VARDELIN_LABELLED_OUT")) {
        std::ofstream out(std::string(folder) + "/" + character.name + ".fit.txt");
        for (int j = 0; j < kJointCount; ++j) {
            const Vec3d p = back.Apply(fit.joints[j]);
            out << "joint " << j << ' ' << p.x << ' ' << p.y << ' ' << p.z << '\n';
        }
        for (int bone : bound.bone)
            out << "bone " << bone << '\n';
    }
    for (int b : labelled::LimbBones())
        if (perBone[b] == 0)
            m.emptyLimbBones.push_back(b);
    return m;
}

// What each character has reached: fitted at all, the worst landmark's
// error at most, the share bound right at least.
struct Reached {
    bool fitted;
    double worstLandmark;
    double boundRight;
};

const std::map<std::string, Reached> kReached = {
    {"bcn-epileptic", {true, 0.343, 0.655}},
    {"faerie", {true, 0.115, 0.61}},
    {"human-blend", {true, 0.1, 0.887}},
    {"human-zae", {true, 0.063, 0.932}},
    {"man-mdl", {false, 1.0, 0.0}},
    {"mrfixit", {true, 0.231, 0.708}},
    {"sydney", {true, 0.106, 0.706}},
};

}  // namespace

TEST(LabelledCharacters, FitAndBindingMatchTheHandPlacedLabels)
{
    if (!samplemodels::Installed())
        GTEST_SKIP() << samplemodels::MissingReason();
    std::string error;
    const std::vector<labelled::Character> characters =
        labelled::ReadAll(VARDELIN_SOURCE_DIR "/tests/rigging/data/characters", error);
    ASSERT_TRUE(error.empty()) << error;
    ASSERT_FALSE(characters.empty());

    std::printf("%-14s %8s %9s %-16s %9s %8s  %s\n", "character", "height", "worst", "(landmark)", "median",
                "bound", "empty limb bones");
    for (const labelled::Character& character : characters) {
        SCOPED_TRACE(character.name);
        TriangleSoup soup;
        ASSERT_TRUE(labelled::LoadGeometry(character, soup, error)) << error;
        // The geometry is what the labels were placed on.
        ASSERT_EQ(static_cast<int>(soup.triangles.size()), character.triangles);
        Vec3d low, high;
        ASSERT_TRUE(soup.Bounds(low, high));
        EXPECT_LT(Length(low - character.boundsLow) + Length(high - character.boundsHigh), 0.002 * character.height);

        const Measures m = Measure(character, soup);
        std::string empty;
        for (int b : m.emptyLimbBones)
            empty += (empty.empty() ? "" : ", ") + BoneName(b);
        if (m.fitted)
            std::printf("%-14s %8.4g %8.1f%% %-16s %8.1f%% %7.1f%%  %s\n", character.name.c_str(), character.height,
                        100 * m.worstLandmark, m.worstName.c_str(), 100 * m.medianLandmark, 100 * m.boundRight,
                        empty.empty() ? "none" : empty.c_str());
        else
            std::printf("%-14s %8.4g  refused: %s\n", character.name.c_str(), character.height, m.reason.c_str());

        const auto reached = kReached.find(character.name);
        ASSERT_NE(reached, kReached.end()) << "no figures kept for " << character.name;
        if (!reached->second.fitted)
            continue;
        ASSERT_TRUE(m.fitted) << m.reason;
        EXPECT_LE(m.worstLandmark, reached->second.worstLandmark) << m.worstName;
        EXPECT_GE(m.boundRight, reached->second.boundRight);
    }
}
