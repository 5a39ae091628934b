#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "rigging/BodyBinding.h"

namespace {

// A blocky figure standing along +z, its left on +y: each body part a box
// of its own around its bone, so that parts touch without sharing an edge,
// as a hand on a hip or an arm at the side does.
struct Figure {
    BodyBindingInput input;
    std::vector<std::string> part;  // per triangle, the part its box stands for
    std::vector<bool> cap;          // per triangle: on its box's top or bottom, where parts meet

    // A box of 4 x 4 squares a side, a hair smaller than asked, so that
    // boxes side by side touch without sharing corners.
    void Box(const std::string& name, const Vec3d& outerLow, const Vec3d& outerHigh)
    {
        const Vec3d low = outerLow + Vec3d(0.01, 0.01, 0.01), high = outerHigh - Vec3d(0.01, 0.01, 0.01);
        const Vec3d size = high - low;
        for (int axis = 0; axis < 3; ++axis) {
            for (int end = 0; end < 2; ++end) {
                const int u = (axis + 1) % 3, v = (axis + 2) % 3;
                auto corner = [&](int i, int k) {
                    double c[3] = {low.x, low.y, low.z};
                    const double s[3] = {size.x, size.y, size.z};
                    c[axis] += end * s[axis];
                    c[u] += s[u] * i / 4.0;
                    c[v] += s[v] * k / 4.0;
                    input.points.push_back({c[0], c[1], c[2]});
                    return static_cast<int>(input.points.size()) - 1;
                };
                for (int i = 0; i < 4; ++i) {
                    for (int k = 0; k < 4; ++k) {
                        const int a = corner(i, k), b = corner(i + 1, k), c = corner(i + 1, k + 1),
                                  d = corner(i, k + 1);
                        input.triangles.push_back({a, b, c});
                        input.triangles.push_back({a, c, d});
                        part.push_back(name);
                        part.push_back(name);
                        cap.push_back(axis == 2);
                        cap.push_back(axis == 2);
                    }
                }
            }
        }
    }
};

Figure BlockFigure()
{
    Figure f;
    auto& j = f.input.joints;
    j.fill({0, 0, 0});
    j[0] = {0, 0, 30};    // hip anchor
    j[9] = {0, 0, 32};    // lower back
    j[10] = {0, 0, 35};   // upper back
    j[26] = {0, 0, 46};   // collar
    j[27] = {0, 0, 48};   // base of skull
    j[28] = {0, 0, 54};   // top of head
    for (int side = 0; side < 2; ++side) {
        const double y = side == 0 ? 1 : -1;
        const int hip = side == 0 ? 1 : 5, shoulder = side == 0 ? 11 : 17;
        j[hip] = {0, 2 * y, 28};
        j[hip + 1] = {0, 2 * y, 16};
        j[hip + 2] = {0, 2 * y, 2};
        j[hip + 3] = {5, 2 * y, 0.5};
        // Arms hanging at the sides, touching the trunk.
        j[shoulder] = {0, 5.5 * y, 44};
        j[shoulder + 1] = {0, 5.5 * y, 35};
        j[shoulder + 2] = {0, 5 * y, 27};
        j[shoulder + 3] = {0, 5 * y, 21};
        j[shoulder + 4] = {0, 5 * y, 24};
    }
    // The staff in the right hand, the items on the back: their bones lie
    // in the body as a fitted skeleton's do.
    j[22] = {0, -5.5, 2};
    j[23] = {0, -5.5, 50};
    j[29] = {-3, 0, 40};
    j[31] = {-3, 0, 42};
    f.input.active.fill(true);

    f.Box("trunk", {-3, -4, 28}, {3, 4, 46});
    f.Box("head", {-3, -3, 46}, {3, 3, 55});
    f.Box("eye", {1, 0.5, 50}, {2, 1.5, 51});    // inside the head
    f.Box("halo", {-3, -3, 62}, {3, 3, 62.5});  // loose, above the head
    // The left side's boxes; the right's are their mirror images.
    const std::vector<std::tuple<std::string, Vec3d, Vec3d>> limbs = {
        {"thigh", {-2, 0, 16}, {2, 4, 28}},     {"calf", {-1.5, 0.5, 2}, {1.5, 3.5, 16}},
        {"foot", {-1.5, 0.5, 0}, {6, 3.5, 2}},  {"upper arm", {-1, 4, 35}, {1, 7, 45}},
        {"lower arm", {-1, 4, 27}, {1, 7, 35}}, {"hand", {-1, 4, 21}, {1, 6, 27}},
    };
    for (const auto& [name, low, high] : limbs) {
        // The legs touch each other and the trunk; the arms touch the trunk.
        f.Box("left " + name, low, high);
        f.Box("right " + name, {low.x, -high.y, low.z}, {high.x, -low.y, high.z});
    }
    return f;
}

}  // namespace

// Every part goes to a bone of its own limb (or of the trunk, or the head),
// but where it meets the next part at a joint, although the arms press against the trunk, the hands against the thighs
// and the legs against each other; within a limb, each part to its own
// segment but at the joints; a loose halo goes whole to the head; the
// staff, bow and armour bones get nothing.
TEST(BodyBinding, BindsEachBodyPartToItsBoneWhereTheyTouch)
{
    const Figure figure = BlockFigure();
    const BodyBindingResult result = BindToBody(figure.input);
    ASSERT_EQ(result.bone.size(), figure.part.size());
    struct Part {
        std::string name;
        std::set<int> region;  // the bones of its limb, the trunk or the head
        std::set<int> own;
    };
    const std::vector<Part> parts = {
        {"trunk", {0, 4, 8, 9, 10, 16, 25}, {0, 4, 8, 9, 10, 16, 25}},
        {"head", {26, 27}, {26, 27}},
        {"eye", {26, 27}, {27}},
        {"halo", {27}, {27}},
        {"left thigh", {1, 2, 3}, {1}},
        {"left calf", {1, 2, 3}, {2}},
        {"left foot", {1, 2, 3}, {3}},
        {"right thigh", {5, 6, 7}, {5}},
        {"right calf", {5, 6, 7}, {6}},
        {"right foot", {5, 6, 7}, {7}},
        {"left upper arm", {11, 12, 13}, {11}},
        {"left lower arm", {11, 12, 13}, {12}},
        {"left hand", {11, 12, 13}, {13}},
        {"right upper arm", {17, 18, 19}, {17}},
        {"right lower arm", {17, 18, 19}, {18}},
        {"right hand", {17, 18, 19}, {19}},
    };
    for (const Part& p : parts) {
        int count = 0, own = 0;
        for (std::size_t t = 0; t < figure.part.size(); ++t) {
            if (figure.part[t] != p.name)
                continue;
            ++count;
            own += p.own.count(result.bone[t]) > 0;
            if (figure.cap[t])
                continue;
            EXPECT_TRUE(p.region.count(result.bone[t]))
                << p.name << " triangle " << t << " went to " << BoneName(result.bone[t]);
        }
        ASSERT_GT(count, 0) << p.name;
        EXPECT_GE(own, 0.8 * count) << p.name;
    }
    EXPECT_EQ(result.loosePieces, 1);
    EXPECT_EQ(result.looseTriangles, 6 * 32);
}

// Bones that are switched off take nothing; with no body bone at all,
// nothing is bound.
TEST(BodyBinding, BindsOnlyToActiveBones)
{
    Figure figure = BlockFigure();
    for (int b : {11, 12, 13})
        figure.input.active[b] = false;
    BodyBindingResult result = BindToBody(figure.input);
    for (std::size_t t = 0; t < figure.part.size(); ++t) {
        EXPECT_NE(result.bone[t], 11);
        EXPECT_NE(result.bone[t], 12);
        EXPECT_NE(result.bone[t], 13);
        EXPECT_NE(result.bone[t], kNoBone) << figure.part[t];
    }

    figure.input.active.fill(false);
    for (int b : {21, 22, 29, 36})
        figure.input.active[b] = true;
    result = BindToBody(figure.input);
    for (int bone : result.bone)
        EXPECT_EQ(bone, kNoBone);
}

// A corner at no finite place: its triangles take a neighbour's bone, the
// rest bind as they would.
TEST(BodyBinding, BindsTrianglesWithACornerAtNoPlaceToANeighboursBone)
{
    Figure figure = BlockFigure();
    const BodyBindingResult before = BindToBody(figure.input);
    // The first corner of the trunk's box.
    figure.input.points[0] = {std::nan(""), 0, 0};
    const BodyBindingResult after = BindToBody(figure.input);
    for (std::size_t t = 0; t < figure.part.size(); ++t) {
        EXPECT_NE(after.bone[t], kNoBone) << t;
        if (figure.part[t] != "trunk") {
            EXPECT_EQ(after.bone[t], before.bone[t]) << figure.part[t];
        }
    }
}
