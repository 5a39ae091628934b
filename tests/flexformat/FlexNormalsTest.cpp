#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "flexformat/FlexNormals.h"

namespace {

struct Vec {
    double x, y, z;
};

// The search as first written, the definition the lookups must agree with:
// a square root per table entry, the first entry wins a tie.
int WholeTableSearch(double x, double y, double z)
{
    int best = 0;
    double bestDistance = 100.0;
    for (int i = 0; i < kFlexNormalCount; ++i) {
        double dx = x - kFlexNormals[i].x, dy = y - kFlexNormals[i].y, dz = z - kFlexNormals[i].z;
        double distance = std::sqrt(dx * dx + dy * dy + dz * dz);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}

Vec Unit(Vec v)
{
    double length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return length == 0.0 ? v : Vec{v.x / length, v.y / length, v.z / length};
}

Vec Entry(int i)
{
    return {kFlexNormals[i].x, kFlexNormals[i].y, kFlexNormals[i].z};
}

// Directions where a lookup is most likely to go wrong: every corner of a fine
// grid on each face of the cube (the lookups' cells have their edges there),
// the axes and the cube's edge and corner diagonals, and points on and beside
// the boundaries between neighbouring entries: half way between two, at the
// point equally far from three, and nudged off those by 1e-15 to 1e-6.
std::vector<Vec> HardDirections()
{
    std::vector<Vec> directions;
    constexpr int kSide = 256;
    for (int axis = 0; axis < 3; ++axis)
        for (double sign : {1.0, -1.0})
            for (int i = 0; i <= kSide; ++i)
                for (int j = 0; j <= kSide; ++j) {
                    double v[3];
                    v[axis] = sign;
                    v[(axis + 1) % 3] = -1.0 + 2.0 * i / kSide;
                    v[(axis + 2) % 3] = -1.0 + 2.0 * j / kSide;
                    directions.push_back(Unit({v[0], v[1], v[2]}));
                }
    for (int x = -1; x <= 1; ++x)
        for (int y = -1; y <= 1; ++y)
            for (int z = -1; z <= 1; ++z)
                if (x != 0 || y != 0 || z != 0)
                    directions.push_back(Unit({double(x), double(y), double(z)}));

    auto near = [](int i, int j) {
        Vec a = Entry(i), b = Entry(j);
        return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z) < 0.5;
    };
    auto nudged = [&directions](Vec base, Vec along) {
        directions.push_back(Unit(base));
        for (double step : {1e-15, 1e-12, 1e-9, 1e-6})
            for (double sign : {1.0, -1.0})
                directions.push_back(
                    Unit({base.x + sign * step * along.x, base.y + sign * step * along.y, base.z + sign * step * along.z}));
    };
    for (int i = 0; i < kFlexNormalCount; ++i)
        for (int j = i + 1; j < kFlexNormalCount; ++j) {
            if (!near(i, j))
                continue;
            Vec a = Entry(i), b = Entry(j);
            nudged({(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2}, Unit({b.x - a.x, b.y - a.y, b.z - a.z}));
            for (int k = j + 1; k < kFlexNormalCount; ++k) {
                if (!near(i, k) || !near(j, k))
                    continue;
                Vec c = Entry(k);
                Vec u{b.x - a.x, b.y - a.y, b.z - a.z}, w{c.x - a.x, c.y - a.y, c.z - a.z};
                Vec normal = Unit({u.y * w.z - u.z * w.y, u.z * w.x - u.x * w.z, u.x * w.y - u.y * w.x});
                if (normal.x * a.x + normal.y * a.y + normal.z * a.z < 0.0)
                    normal = {-normal.x, -normal.y, -normal.z};
                nudged(normal, Unit(u));
                nudged(normal, Unit(w));
            }
        }
    return directions;
}

std::vector<Vec> RandomUnitVectors(int count, unsigned seed)
{
    std::mt19937 random(seed);
    std::normal_distribution<double> coordinate;
    std::vector<Vec> vectors;
    while (static_cast<int>(vectors.size()) < count) {
        Vec v{coordinate(random), coordinate(random), coordinate(random)};
        if (v.x != 0.0 || v.y != 0.0 || v.z != 0.0)
            vectors.push_back(Unit(v));
    }
    return vectors;
}

}  // namespace

TEST(FlexNormals, TableEntriesMapToThemselves)
{
    EXPECT_EQ(kFlexNormals[0], (FlexVec3{-0.525731f, 0.0f, 0.850651f}));
    EXPECT_EQ(kFlexNormals[161], (FlexVec3{-0.688191f, -0.587785f, -0.425325f}));
    for (int i = 0; i < kFlexNormalCount; ++i)
        EXPECT_EQ(NearestNormalIndex(kFlexNormals[i].x, kFlexNormals[i].y, kFlexNormals[i].z), i);
}

TEST(FlexNormals, LowestIndexWinsATie)
{
    // Entries 15 and 126 (and 4 and 14) differ only in the sign of one
    // coordinate; a vector with that coordinate 0 is equally far from both.
    EXPECT_EQ(NearestNormalIndex(kFlexNormals[15].x, 0.0, kFlexNormals[15].z), 15);
    EXPECT_EQ(NearestNormalIndex(0.0, kFlexNormals[4].y, kFlexNormals[4].z), 4);
    // The zero vector is as far from an entry as the entry is long. The
    // entries are not all of one length; the shortest (4, 14, 31, ...) tie
    // and the lowest of them wins.
    EXPECT_EQ(NearestNormalIndex(0.0, 0.0, 0.0), 4);
}

TEST(FlexNormals, NearestIndexAgreesWithThePlainSearch)
{
    std::mt19937 random(162);
    std::uniform_real_distribution<double> coordinate(-1.0, 1.0);
    for (int n = 0; n < 200000; ++n) {
        double x = coordinate(random), y = coordinate(random), z = coordinate(random);
        if (n % 3 == 0) {  // unit vectors, as the exporter passes them
            double length = std::sqrt(x * x + y * y + z * z);
            x /= length, y /= length, z /= length;
        }
        ASSERT_EQ(NearestNormalIndex(x, y, z), WholeTableSearch(x, y, z)) << x << " " << y << " " << z;
    }
    EXPECT_EQ(NearestNormalIndex(0.0, 0.0, 0.0), WholeTableSearch(0.0, 0.0, 0.0));
    // Points half way between two table entries tie exactly or nearly.
    for (int i = 0; i + 1 < kFlexNormalCount; ++i) {
        double x = (kFlexNormals[i].x + kFlexNormals[i + 1].x) / 2, y = (kFlexNormals[i].y + kFlexNormals[i + 1].y) / 2,
               z = (kFlexNormals[i].z + kFlexNormals[i + 1].z) / 2;
        EXPECT_EQ(NearestNormalIndex(x, y, z), WholeTableSearch(x, y, z)) << i;
        double length = std::sqrt(x * x + y * y + z * z);
        EXPECT_EQ(NearestNormalIndex(x / length, y / length, z / length),
                  WholeTableSearch(x / length, y / length, z / length))
            << i;
    }
}

TEST(FlexNormals, UnitVectorsWhereTheLookupIsHardestGetTheWholeTableAnswer)
{
    std::vector<Vec> directions = HardDirections();
    std::vector<Vec> random = RandomUnitVectors(300000, 2048);
    directions.insert(directions.end(), random.begin(), random.end());
    ASSERT_GT(directions.size(), 700000u);
    for (const Vec& d : directions)
        ASSERT_EQ(NearestNormalIndex(d.x, d.y, d.z), WholeTableSearch(d.x, d.y, d.z))
            << std::hexfloat << d.x << " " << d.y << " " << d.z;
}

TEST(FlexNormals, VectorsOfOtherLengthsAreSearchedOverTheWholeTable)
{
    // Scaled off the unit sphere, a vector's nearest entry may change: near
    // the origin every entry is about as far. The scales reach just past the
    // tolerance of a unit vector, and far beyond.
    const double scales[] = {0.0, 1e-300, 1e-9, 0.3, 0.999, 1.0 - 1e-8, 1.0 - 1e-10, 1.0 + 1e-10, 1.0 + 1e-8, 1.001, 1.7, 1e9};
    std::vector<Vec> directions = RandomUnitVectors(3000, 7);
    std::vector<Vec> hard = HardDirections();
    for (std::size_t k = 0; k < hard.size(); k += 97)
        directions.push_back(hard[k]);
    for (const Vec& d : directions)
        for (double scale : scales) {
            const double x = d.x * scale, y = d.y * scale, z = d.z * scale;
            ASSERT_EQ(NearestNormalIndex(x, y, z), WholeTableSearch(x, y, z))
                << std::hexfloat << x << " " << y << " " << z << " (scale " << scale << ")";
        }
    const double nan = std::numeric_limits<double>::quiet_NaN(), infinity = std::numeric_limits<double>::infinity();
    EXPECT_EQ(NearestNormalIndex(nan, 0.0, 1.0), WholeTableSearch(nan, 0.0, 1.0));
    EXPECT_EQ(NearestNormalIndex(infinity, 0.0, 0.0), WholeTableSearch(infinity, 0.0, 0.0));
}

TEST(FlexNormals, ADirectionGetsTheIndexOfItsUnitVector)
{
    // Vectors of any length, as the exporter's sums of face normals come,
    // against the whole-table search of their unit vectors: far from the
    // unit sphere, at lengths whose squares underflow or overflow, and zero.
    std::vector<Vec> directions = RandomUnitVectors(20000, 11);
    std::vector<Vec> hard = HardDirections();
    for (std::size_t k = 0; k < hard.size(); k += 7)
        directions.push_back(hard[k]);
    const double scales[] = {1e-200, 1e-160, 1e-3, 0.5, 1.0, 3.0, 1e3, 1e160, 1e200};
    std::vector<FlexDirection> batch;
    std::vector<int> expected;
    for (const Vec& d : directions)
        for (double scale : scales) {
            const Vec v{d.x * scale, d.y * scale, d.z * scale};
            const Vec u = Unit(v);
            batch.push_back({v.x, v.y, v.z});
            expected.push_back(WholeTableSearch(u.x, u.y, u.z));
        }
    batch.push_back({0.0, 0.0, 0.0});
    expected.push_back(WholeTableSearch(0.0, 0.0, 0.0));
    batch.push_back({1e-170, 0.0, 0.0});  // its square underflows: it stays as it is
    expected.push_back(WholeTableSearch(1e-170, 0.0, 0.0));

    std::vector<std::uint8_t> indices(batch.size());
    NearestNormalIndicesOfDirections(batch, indices);
    for (std::size_t k = 0; k < batch.size(); ++k) {
        const FlexDirection& v = batch[k];
        ASSERT_EQ(indices[k], expected[k]) << std::hexfloat << v.x << " " << v.y << " " << v.z;
        ASSERT_EQ(NearestNormalIndexOfDirection(v.x, v.y, v.z), expected[k]) << k;
    }
}
