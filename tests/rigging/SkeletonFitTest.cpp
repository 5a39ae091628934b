#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "HumanoidFamily.h"
#include "SampleModels.h"
#include "mesh/MeshReaders.h"
#include "rigging/SkeletonFit.h"
#include "rigging/VoxelSolid.h"

namespace {

using humanoidfamily::Character;
using humanoidfamily::Variant;

TriangleSoup SoupOf(const ModelMesh& mesh)
{
    return TriangleSoup::FromMesh(mesh);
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
    const std::vector<AxisTurn> all = AllAxisTurns();
    const std::vector<AxisTurn> rotations(all.begin(), all.begin() + 24);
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
        EXPECT_EQ(fit.turn, placed.Inverse()) << "rotation " << r;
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

namespace {

TriangleSoup Box(const Vec3d& low, const Vec3d& high)
{
    TriangleSoup soup;
    for (int i = 0; i < 8; ++i)
        soup.points.push_back({i & 1 ? high.x : low.x, i & 2 ? high.y : low.y, i & 4 ? high.z : low.z});
    const int faces[12][3] = {{0, 2, 3}, {0, 3, 1}, {4, 5, 7}, {4, 7, 6}, {0, 1, 5}, {0, 5, 4},
                              {2, 6, 7}, {2, 7, 3}, {0, 4, 6}, {0, 6, 2}, {1, 3, 7}, {1, 7, 5}};
    for (const auto& f : faces)
        soup.triangles.push_back({f[0], f[1], f[2]});
    return soup;
}

void Append(TriangleSoup& soup, const TriangleSoup& more, const Vec3d& offset)
{
    const int first = static_cast<int>(soup.points.size());
    for (const Vec3d& p : more.points)
        soup.points.push_back(p + offset);
    for (const auto& t : more.triangles)
        soup.triangles.push_back({first + t[0], first + t[1], first + t[2]});
}

}  // namespace

// Whatever is not a standing figure is refused with its reason, and a fit
// that fails changes nothing it was given.
TEST(SkeletonFit, RefusesWhatIsNoFigure)
{
    const Character sample = humanoidfamily::Build(Variant{"sample"});
    TriangleSoup two;
    Append(two, SoupOf(*sample.mesh), {0, -40, 0});
    Append(two, SoupOf(*sample.mesh), {0, 40, 0});
    TriangleSoup car = Box({0, 0, 4}, {40, 16, 12});
    for (const Vec3d& wheel : {Vec3d(4, -2, 0), Vec3d(30, -2, 0), Vec3d(4, 16, 0), Vec3d(30, 16, 0)})
        Append(car, Box({0, 0, 0}, {7, 2, 7}), wheel);
    TriangleSoup triangle;
    triangle.points = {{0, 0, 0}, {10, 0, 0}, {0, 0, 10}};
    triangle.triangles = {{0, 1, 2}};
    TriangleSoup plane = triangle;
    plane.points.push_back({10, 0, 10});
    plane.triangles.push_back({1, 3, 2});

    struct Case {
        const char* name;
        TriangleSoup soup;
        const char* reason;  // part of the reason given
    };
    const std::vector<Case> cases = {
        {"nothing", TriangleSoup{}, "no triangles"},
        {"a single triangle", triangle, "too flat"},
        {"a flat plane", plane, "too flat"},
        {"a cube", Box({0, 0, 0}, {10, 10, 10}), "neither two legs nor a head"},
        {"a car", car, ""},
        {"two figures side by side", two, "2 separate figures"},
    };
    for (const Case& c : cases) {
        const SkeletonFit fit = FitSkeleton(c.soup, 1);
        EXPECT_FALSE(fit.fitted) << c.name;
        EXPECT_FALSE(fit.reason.empty()) << c.name;
        EXPECT_NE(fit.reason.find(c.reason), std::string::npos) << c.name << ": " << fit.reason;
    }
}

namespace {

TriangleSoup Md2Frame(const std::string& file, const std::string& frame)
{
    auto mesh = std::make_unique<ModelMesh>();
    const std::string path = samplemodels::Path("MD2/" + file);
    EXPECT_EQ(ReadMd2Frame(*mesh, path, &frame), 0) << path;
    return SoupOf(*mesh);
}

}  // namespace

// Two real characters as their files hold them: upright along +z, facing
// away from the front view, from a right-handed tool. The fit turns them
// round and mirrors them, and every joint it finds from the geometry lies
// inside the body.
TEST(SkeletonFit, FitsRealCharactersInsideTheirBodies)
{
    if (!samplemodels::Installed())
        GTEST_SKIP() << samplemodels::MissingReason();
    struct Case {
        const char* file;
        const char* frame;
        std::vector<std::string> estimated;
    };
    for (const Case& c : {Case{"sydney.md2", "stand1", {}}, Case{"faerie.md2", "stand01", {"legs"}}}) {
        const TriangleSoup soup = Md2Frame(c.file, c.frame);
        const SkeletonFit fit = FitSkeleton(soup, -1);
        ASSERT_TRUE(fit.fitted) << c.file << ": " << fit.reason;
        EXPECT_EQ(fit.turn, AxisTurn::Of(ModelTransform::FlipX)) << c.file;
        EXPECT_EQ(fit.estimated, c.estimated) << c.file;

        TriangleSoup turned = soup;
        for (Vec3d& p : turned.points)
            p = fit.turn.Apply(p);
        Vec3d low, high;
        turned.Bounds(low, high);
        const VoxelSolid body = VoxelSolid::Build(turned, fit.height / 100);
        for (int j : humanoidfamily::MajorJoints()) {
            const Vec3d& p = fit.joints[j];
            bool inside = false;
            for (int d = -1; d <= 1 && !inside; ++d)
                for (int e = -1; e <= 1 && !inside; ++e)
                    for (int f = -1; f <= 1 && !inside; ++f)
                        inside = body.Solid(body.CellX(p.x) + d, body.CellY(p.y) + e, body.CellZ(p.z) + f);
            EXPECT_TRUE(inside) << c.file << ": " << JointNames[j];
        }
        // Left on +y, feet near the ground, the head's top at the body's.
        EXPECT_GT(fit.joints[1].y, fit.joints[5].y) << c.file;
        EXPECT_GT(fit.joints[11].y, fit.joints[17].y) << c.file;
        EXPECT_LT(fit.joints[3].z - low.z, 0.06 * fit.height) << c.file;
        EXPECT_NEAR(fit.height, fit.joints[28].z - low.z, 0.01 * fit.height) << c.file;
    }
}

// A file can give a vertex no place at all (NaN, infinity): its triangles are
// left out, and the rest fits as it would alone.
TEST(SkeletonFit, LeavesOutTrianglesWithCornersAtNoPlace)
{
    const Character sample = humanoidfamily::Build(Variant{"sample"});
    auto mesh = std::make_unique<ModelMesh>(*sample.mesh);
    const int nowhere = mesh->vertexCount++, infinite = mesh->vertexCount++;
    mesh->vertices[nowhere] = {std::nanf(""), 0, 0};
    mesh->vertices[infinite] = {0, std::numeric_limits<float>::infinity(), 0};
    for (int bad : {nowhere, infinite}) {
        std::int32_t* f = mesh->faces + 4 * mesh->triangleCount++;
        f[0] = 3;
        f[1] = 0;
        f[2] = 1;
        f[3] = bad;
    }
    const TriangleSoup soup = SoupOf(*mesh);
    EXPECT_EQ(soup.triangles.size(), static_cast<std::size_t>(sample.mesh->triangleCount));
    const SkeletonFit alone = FitSkeleton(SoupOf(*sample.mesh), 1), fit = FitSkeleton(soup, 1);
    ASSERT_TRUE(fit.fitted) << fit.reason;
    for (int j = 0; j < kJointCount; ++j)
        EXPECT_EQ(fit.joints[j], alone.joints[j]) << JointNames[j];
}
