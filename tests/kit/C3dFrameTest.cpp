/*
 * Checks how frames in a tree are placed, turned, stretched and relinked. Positions and
 * orientations are set and read relative to a chosen frame, with null meaning the world, and most
 * tests set a placement against one frame and read it back against another. The last test covers
 * the world transforms a frame keeps: it fills them, changes something in the tree, and compares
 * them exactly with transforms multiplied out afresh from the local ones.
 */
#include <gtest/gtest.h>

#include "KitExpect.h"
#include "kit/C3dFrame.h"
#include "kit/C3dScene.h"

TEST(C3dFrame, PositionIsRelativeToAnyFrame)
{
    C3dScene scene;
    C3dFrame a, b;
    scene.AddChild(&a);
    a.AddChild(&b);
    a.SetPosition(&scene, {10, 0, 0});
    b.SetPosition(&scene, {10, 5, 0});
    ExpectNear(b.GetPosition(&a), {0, 5, 0});
    ExpectNear(b.GetPosition(&scene), {10, 5, 0});

    // Moving the parent carries the child along.
    a.SetPosition(&scene, {0, 0, 3});
    // The child keeps its offset (0, 5, 0) from the parent, so a parent at (0, 0, 3) puts it at
    // (0, 5, 3).
    ExpectNear(b.GetPosition(&scene), {0, 5, 3});
}

TEST(C3dFrame, OrientationUsesDirectionAsZAndUpAsY)
{
    C3dFrame f;
    f.SetOrientation(nullptr, {1, 0, 0}, {0, 0, 1});
    // x = up x direction = (0,0,1) x (1,0,0) = (0,1,0).
    ExpectNear(f.Transform({1, 0, 0}), {0, 1, 0});
    ExpectNear(f.Transform({0, 1, 0}), {0, 0, 1});
    ExpectNear(f.Transform({0, 0, 1}), {1, 0, 0});

    Vector3 direction, up;
    f.GetOrientation(nullptr, direction, up);
    ExpectNear(direction, {1, 0, 0});
    ExpectNear(up, {0, 0, 1});
}

TEST(C3dFrame, OrientationRelativeToATurnedFrame)
{
    C3dFrame turned, f;
    turned.SetOrientation(nullptr, {1, 0, 0}, {0, 1, 0});  // local z is world x
    // The direction is given in the turned frame's axes: its z is world x, so the world reading
    // must be (1, 0, 0).
    f.SetOrientation(&turned, {0, 0, 1}, {0, 1, 0});
    Vector3 direction, up;
    f.GetOrientation(nullptr, direction, up);
    ExpectNear(direction, {1, 0, 0});
    f.GetOrientation(&turned, direction, up);
    ExpectNear(direction, {0, 0, 1});
    ExpectNear(up, {0, 1, 0});
}

TEST(C3dFrame, UpIsMadePerpendicularAndDegenerateUpStillGivesARotation)
{
    C3dFrame f;
    // The direction is scaled to unit length, and the part of up along it is removed: (0, 1, 1)
    // loses its z and leaves (0, 1, 0).
    f.SetOrientation(nullptr, {0, 0, 2}, {0, 1, 1});
    Vector3 direction, up;
    f.GetOrientation(nullptr, direction, up);
    ExpectNear(direction, {0, 0, 1});
    ExpectNear(up, {0, 1, 0});

    // Here up is parallel to the direction, so nothing is left once that part is removed. The
    // checks ask only for some unit vector at right angles, not for a particular one.
    f.SetOrientation(nullptr, {0, 0, 1}, {0, 0, 5});
    f.GetOrientation(nullptr, direction, up);
    ExpectNear(direction, {0, 0, 1});
    EXPECT_NEAR(Dot(Vec3d(up), Vec3d(direction)), 0.0, 1e-9);
    EXPECT_NEAR(Length(Vec3d(up)), 1.0, 1e-6);
}

TEST(C3dFrame, StretchIsCombinedBeforePlacementAndDroppedByOrientation)
{
    C3dFrame f;
    f.SetPosition(nullptr, {1, 2, 3});
    f.SetOrientation(nullptr, {1, 0, 0}, {0, 1, 0});
    f.AddScale(1, 1, 4);  // stretch along local z, which points along world x
    // The stretch acts first, in local axes: z = 1 becomes 4, is turned to world x, and is then
    // moved by (1, 2, 3) to (5, 2, 3).
    ExpectNear(f.Transform({0, 0, 1}), {5, 2, 3});
    // Stretches accumulate until the orientation is set again.
    f.AddScale(1, 1, 2);
    // Factors multiply, 4 * 2 = 8, so x is 1 + 8 = 9.
    ExpectNear(f.Transform({0, 0, 1}), {9, 2, 3});
    // Setting even the same orientation drops the stretch, so x falls back to 1 + 1 = 2; the
    // position stays.
    f.SetOrientation(nullptr, {1, 0, 0}, {0, 1, 0});
    ExpectNear(f.Transform({0, 0, 1}), {2, 2, 3});
    ExpectNear(f.GetPosition(nullptr), {1, 2, 3});
}

TEST(C3dFrame, ReparentingKeepsTheWorldPlacement)
{
    C3dFrame parent, child;
    parent.SetPosition(nullptr, {5, 0, 0});
    // The parent is turned as well as moved, so keeping the child in place needs its local
    // rotation and position worked out anew.
    parent.SetOrientation(nullptr, {0, 1, 0}, {0, 0, 1});
    child.SetPosition(nullptr, {1, 1, 1});
    parent.AddChild(&child);
    ExpectNear(child.GetPosition(nullptr), {1, 1, 1});
    EXPECT_EQ(child.GetParent(), &parent);
    parent.DeleteChild(&child);
    ExpectNear(child.GetPosition(nullptr), {1, 1, 1});
    EXPECT_EQ(child.GetParent(), nullptr);
}

TEST(C3dFrame, CyclesAreRefusedAndDestructionUnlinks)
{
    C3dFrame a;
    auto b = std::make_unique<C3dFrame>();
    auto c = std::make_unique<C3dFrame>();
    a.AddChild(b.get());
    b->AddChild(c.get());
    // a is already above c, so this link would close a loop and walks up the parents would not
    // end.
    EXPECT_FALSE(c->AddChild(&a));
    EXPECT_FALSE(b->AddChild(b.get()));
    // Destroying a middle frame has to clear both links, the entry in a's child list and c's
    // parent pointer; either would otherwise dangle.
    b.reset();
    EXPECT_TRUE(a.Children().empty());
    EXPECT_EQ(c->GetParent(), nullptr);
}

namespace {

// A frame's local-to-world transform composed anew from the locals, as a
// frame that keeps none would give it.
C3dTransform ComposedAnew(const C3dFrame& frame)
{
    // Works from the frame upwards with each parent on the left, giving scene * (a * (b * c)). The
    // grouping matters: floating-point products grouped another way can differ in their last bits,
    // and the results are compared exactly.
    C3dTransform world = frame.LocalTransform();
    for (const C3dFrame* f = frame.GetParent(); f; f = f->GetParent())
        world = f->LocalTransform() * world;
    return world;
}

void ExpectSameBits(const C3dTransform& actual, const C3dTransform& expected, const char* after)
{
    // Compared with EXPECT_EQ rather than a tolerance, so a kept transform that is merely close
    // fails.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(actual.linear.m[i][j], expected.linear.m[i][j]) << after;
    EXPECT_EQ(actual.translation, expected.translation) << after;
}

}  // namespace

TEST(C3dFrame, KeptWorldTransformsFollowEveryChangeAbove)
{
    // A chain scene > a > b > c, and d beside it; every kind of change made
    // to each frame in turn must reach the transforms (and their inverses)
    // kept below it, to the last bit.
    C3dScene scene;
    C3dFrame a, b, c, d;
    scene.AddChild(&a);
    a.AddChild(&b);
    b.AddChild(&c);
    scene.AddChild(&d);
    C3dFrame* chain[] = {&a, &b, &c};
    struct Change {
        const char* what;
        void (*apply)(C3dFrame& frame, C3dFrame& scene, C3dFrame& d);
    };
    const Change changes[] = {
        {"SetPosition", [](C3dFrame& f, C3dFrame& s, C3dFrame&) { f.SetPosition(&s, {1.25f, -3.5f, 0.3f}); }},
        {"SetOrientation", [](C3dFrame& f, C3dFrame& s, C3dFrame&) { f.SetOrientation(&s, {1, 2, 3}, {0, 1, 0.2f}); }},
        {"AddScale", [](C3dFrame& f, C3dFrame&, C3dFrame&) { f.AddScale(1.0, 1.0, 2.7); }},
        {"SetLocalTransform",
         [](C3dFrame& f, C3dFrame&, C3dFrame&) {
             // Only the translation is replaced; the rotation and any stretch gathered so far are
             // put back as they were.
             C3dTransform t = f.LocalTransform();
             t.translation = {0.1, 0.2, 0.7};
             f.SetLocalTransform(t);
         }},
        {"moved under d", [](C3dFrame& f, C3dFrame&, C3dFrame& other) { other.AddChild(&f); }},
        {"d moved", [](C3dFrame&, C3dFrame& s, C3dFrame& other) { other.SetPosition(&s, {-2, 4, 1}); }},
        {"taken out of the tree", [](C3dFrame& f, C3dFrame&, C3dFrame&) {
             if (f.GetParent())
                 f.GetParent()->DeleteChild(&f);
         }},
    };
    for (const Change& change : changes) {
        // Only the links are restored between rounds, not the placements, so later changes work on
        // frames already moved, turned and stretched by earlier ones.
        for (C3dFrame* changed : chain) {
            // Put the chain back together and let every frame keep its transforms.
            scene.AddChild(&a);
            a.AddChild(&b);
            b.AddChild(&c);
            for (C3dFrame* f : chain) {
                // Asking for both transforms makes the frame keep them. Without this there would
                // be nothing out of date for the change to expose.
                f->LocalToWorld();
                f->WorldToLocal();
            }
            change.apply(*changed, scene, d);
            // The whole chain is checked, not just frames below the change, so those above it must
            // still be right too.
            for (C3dFrame* f : chain) {
                ExpectSameBits(f->LocalToWorld(), ComposedAnew(*f), change.what);
                ExpectSameBits(f->WorldToLocal(), ComposedAnew(*f).Inverse(), change.what);
            }
        }
    }
}
