#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <iterator>
#include <limits>
#include <random>
#include <vector>

#include "flexformat/FlexQuantise.h"

TEST(FlexQuantise, BoxEndsBecome0And255AndDecodeBack)
{
    std::vector<FlexVec3> positions = {{-3.5f, 10.0f, 7.0f}, {12.25f, -6.0f, 7.0f}, {4.0f, 2.0f, 7.0f}};
    std::vector<std::uint8_t> normals = {5, 84, 161};
    QuantisedFrame q = QuantiseFrame(positions, normals, "stand01");
    const FlexFrame& f = q.frame;

    EXPECT_STREQ(f.name, "stand01");
    EXPECT_EQ(f.translate, (FlexVec3{-3.5f, -6.0f, 7.0f}));
    EXPECT_EQ(f.scale.x, static_cast<float>(15.75 / 255.0));
    ASSERT_EQ(f.vertices.size(), 3u);
    EXPECT_EQ(f.vertices[0], (FlexVertex{0, 255, 0, 5}));
    EXPECT_EQ(f.vertices[1], (FlexVertex{255, 0, 0, 84}));
    EXPECT_EQ(f.vertices[2].normalIndex, 161);
    // 7.5 of 15.75 is 121.43 steps on x. On y, 8 of 16 is 127.5 steps with the
    // exact scale, but the division is by the stored float scale, a hair above
    // 16/255, so 127.49999 + 0.5 truncates to 127.
    EXPECT_EQ(f.vertices[2].x, 121);
    EXPECT_EQ(f.vertices[2].y, 127);

    // Smallest and largest decode to min and min + 255 x scale; the flat z axis
    // has scale 0 and gives back its one value exactly.
    EXPECT_EQ(f.scale.z, 0.0f);
    EXPECT_EQ(DecodeFrameVertex(f, 0), (FlexVec3{-3.5f, -6.0f + 255 * f.scale.y, 7.0f}));
    EXPECT_EQ(DecodeFrameVertex(f, 1), (FlexVec3{-3.5f + 255 * f.scale.x, -6.0f, 7.0f}));
    EXPECT_FLOAT_EQ(DecodeFrameVertex(f, 1).x, 12.25f);
}

TEST(FlexQuantise, NameIsCutTo15CharactersAndMissingNormalsAreZero)
{
    std::vector<FlexVec3> positions = {{0, 0, 0}, {1, 1, 1}};
    QuantisedFrame q = QuantiseFrame(positions, {}, "a_name_of_20_chars__");
    EXPECT_EQ(std::string(q.frame.name), "a_name_of_20_ch");
    EXPECT_EQ(q.frame.vertices[1].normalIndex, 0);
}

TEST(FlexQuantise, ReferencePointsWrapModulo256AndNegateX)
{
    // A box from 0 to 255 on every axis: one quantisation step per unit.
    std::vector<FlexVec3> positions = {{0, 0, 0}, {255, 255, 255}};
    FlexQuantisation box = QuantiseFrame(positions, {}, "f").box;
    ASSERT_EQ(box.scale[0], 1.0f);

    struct Case {
        float value;
        float stored;
    };
    const Case cases[] = {
        {12.0f, 12.0f},    // inside the box
        {11.6f, 12.0f},    // rounded to the nearest step
        {12.5f, 13.0f},    // exactly half way: 12.5 + 0.5 = 13, rounded up
        {0.5f, 1.0f},      // half of the first step
        {-1.6f, 255.0f},   // -1.6 + 0.5 = -1.1, truncated to -1, low 8 bits 255
        {-0.4f, 0.0f},     // -0.4 + 0.5 = 0.1, truncated to 0
        {256.0f, 0.0f},    // one past the top wraps to 0
        {300.2f, 44.0f},
    };
    for (const Case& c : cases) {
        FlexVec3 stored = QuantiseReferencePoint(box, {c.value, c.value, c.value});
        EXPECT_EQ(stored, (FlexVec3{-c.stored, c.stored, c.stored})) << "value " << c.value;
    }
}

TEST(FlexQuantise, ReferencePointOnAFlatAxisIsStoredAsZero)
{
    std::vector<FlexVec3> positions = {{0, 5, 0}, {10, 5, 10}};
    FlexQuantisation box = QuantiseFrame(positions, {}, "flat").box;
    ASSERT_EQ(box.scale[1], 0.0f);
    EXPECT_EQ(QuantiseReferencePoint(box, {10, 9, 0}), (FlexVec3{-255.0f, 0.0f, 0.0f}));
}

TEST(FlexQuantise, EveryVertexTakesTheStepTheDivisionGives)
{
    // The definition: the low 8 bits of trunc((v - min) / scale + 0.5), with
    // the division made in double precision by the stored float scale.
    auto step = [](float value, double min, float scale) {
        if (scale == 0.0f)
            return 0;
        double steps = std::trunc((double(value) - min) / double(scale) + 0.5);
        return static_cast<int>(std::fmod(steps, 256.0));
    };
    std::mt19937 random(255);
    struct Box {
        float min;
        float max;
    };
    // Boxes whose steps are whole numbers, fractions and awkward values.
    const Box boxes[] = {{0.0f, 255.0f}, {-1.0f, 1.0f}, {-3.5f, 12.25f}, {100.0f, 100.001f}, {-1e6f, 3e6f},
                         {0.1f, 0.7f},   {-7.3f, -7.2f}};
    for (const Box& box : boxes) {
        std::vector<FlexVec3> positions = {{box.min, box.min, box.min}, {box.max, box.max, box.max}};
        const double min = box.min;
        const float scale = static_cast<float>((double(box.max) - min) / 255.0);
        // Values on the edges between steps, a float either side of them,
        // and random ones.
        for (int k = 0; k <= 256; ++k) {
            float edge = static_cast<float>(min + (k - 0.5) * double(scale));
            for (float value : {edge, std::nextafter(edge, -1e30f), std::nextafter(edge, 1e30f)})
                if (value >= box.min && value <= box.max)
                    positions.push_back({value, value, value});
        }
        std::uniform_real_distribution<float> inside(box.min, box.max);
        for (int n = 0; n < 2000; ++n)
            positions.push_back({inside(random), inside(random), inside(random)});

        QuantisedFrame q = QuantiseFrame(positions, {}, "box");
        ASSERT_EQ(q.box.scale[0], scale);
        for (std::size_t i = 0; i < positions.size(); ++i) {
            const FlexVertex& v = q.frame.vertices[i];
            ASSERT_EQ(v.x, step(positions[i].x, min, scale)) << "box " << box.min << ".." << box.max << ", x " << std::hexfloat << positions[i].x;
            ASSERT_EQ(v.y, step(positions[i].y, min, scale)) << "box " << box.min << ".." << box.max;
            ASSERT_EQ(v.z, step(positions[i].z, min, scale)) << "box " << box.min << ".." << box.max;
        }
    }
}

TEST(FlexQuantise, AFrameQuantisedIntoUsedMemoryIsTheFrameQuantisedAnew)
{
    std::vector<FlexVec3> large(300), small = {{1, 2, 3}, {4, 5, 6}};
    std::mt19937 random(3);
    std::uniform_real_distribution<float> coordinate(-50.0f, 50.0f);
    for (FlexVec3& p : large)
        p = {coordinate(random), coordinate(random), coordinate(random)};
    std::vector<std::uint8_t> normals(300, 17);
    QuantisedFrame reused;
    QuantiseFrame(large, normals, "a long frame name", reused);
    QuantiseFrame(small, {}, "b", reused);
    QuantisedFrame fresh = QuantiseFrame(small, {}, "b");
    EXPECT_EQ(reused.frame.vertices, fresh.frame.vertices);
    EXPECT_STREQ(reused.frame.name, "b");
    EXPECT_EQ(std::string(reused.frame.name, kFlexFrameNameSize), std::string(fresh.frame.name, kFlexFrameNameSize));
    EXPECT_EQ(reused.frame.translate, fresh.frame.translate);
    EXPECT_EQ(reused.frame.scale, fresh.frame.scale);
}

TEST(FlexQuantise, ShortAndStrangeFramesAreQuantisedAsTheDefinitionSays)
{
    // The box is the first least and greatest coordinate met in order, from
    // +-9999999999 (NaN passed over, so a zero bound keeps the sign of the
    // first zero met); each step is the low 8 bits of the truncated quotient,
    // 0 where that is not finite. Frames of 1 to 23 vertices put every bound
    // in every place of a group of four.
    auto bounds = [](const std::vector<FlexVec3>& positions, int axis, double& min, double& max) {
        min = 9999999999.0, max = -9999999999.0;
        for (const FlexVec3& p : positions) {
            const float v = axis == 0 ? p.x : axis == 1 ? p.y : p.z;
            min = v < min ? v : min;
            max = v > max ? v : max;
        }
    };
    auto step = [](float value, double min, float scale) {
        if (scale == 0.0f)
            return 0;
        const double steps = std::trunc((double(value) - min) / double(scale) + 0.5);
        if (!std::isfinite(steps))
            return 0;
        const double wrapped = std::fmod(steps, 256.0);
        return static_cast<int>(wrapped < 0.0 ? wrapped + 256.0 : wrapped);
    };
    const float inf = std::numeric_limits<float>::infinity();
    const float specials[] = {0.0f, -0.0f, 1.0f, -1.0f, 0.5f, 255.0f, 1e30f, -1e30f, 1e-30f, 2e10f, -2e10f,
                              inf,  -inf,  std::numeric_limits<float>::quiet_NaN()};
    std::mt19937 random(21);
    for (int trial = 0; trial < 20000; ++trial) {
        std::vector<FlexVec3> positions(random() % 23 + 1);
        const int kind = static_cast<int>(random() % 3);
        for (FlexVec3& p : positions)
            for (float* c : {&p.x, &p.y, &p.z}) {
                if (kind == 0 || random() % 5 == 0)
                    *c = specials[random() % std::size(specials)];
                else if (kind == 1)
                    *c = static_cast<float>(random() % 512) * 0.25f - 20.0f;  // many exact halves
                else
                    *c = std::uniform_real_distribution<float>(-100.0f, 100.0f)(random);
            }
        const QuantisedFrame q = QuantiseFrame(positions, {}, "odd");
        for (int axis = 0; axis < 3; ++axis) {
            double min, max;
            bounds(positions, axis, min, max);
            const float scale = static_cast<float>((max - min) / 255.0);
            ASSERT_EQ(std::bit_cast<std::uint64_t>(q.box.min[axis]), std::bit_cast<std::uint64_t>(min))
                << "trial " << trial << " axis " << axis;
            ASSERT_EQ(std::bit_cast<std::uint32_t>(q.box.scale[axis]), std::bit_cast<std::uint32_t>(scale));
            for (std::size_t i = 0; i < positions.size(); ++i) {
                const FlexVertex& v = q.frame.vertices[i];
                const float value = axis == 0 ? positions[i].x : axis == 1 ? positions[i].y : positions[i].z;
                ASSERT_EQ(axis == 0 ? v.x : axis == 1 ? v.y : v.z, step(value, min, scale))
                    << "trial " << trial << " axis " << axis << " vertex " << i << " value " << value;
            }
        }
    }
}
