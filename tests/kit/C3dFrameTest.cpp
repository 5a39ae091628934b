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
    f.SetOrientation(nullptr, {0, 0, 2}, {0, 1, 1});
    Vector3 direction, up;
    f.GetOrientation(nullptr, direction, up);
    ExpectNear(direction, {0, 0, 1});
    ExpectNear(up, {0, 1, 0});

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
    ExpectNear(f.Transform({0, 0, 1}), {5, 2, 3});
    // Stretches accumulate until the orientation is set again.
    f.AddScale(1, 1, 2);
    ExpectNear(f.Transform({0, 0, 1}), {9, 2, 3});
    f.SetOrientation(nullptr, {1, 0, 0}, {0, 1, 0});
    ExpectNear(f.Transform({0, 0, 1}), {2, 2, 3});
    ExpectNear(f.GetPosition(nullptr), {1, 2, 3});
}

TEST(C3dFrame, ReparentingKeepsTheWorldPlacement)
{
    C3dFrame parent, child;
    parent.SetPosition(nullptr, {5, 0, 0});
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
    EXPECT_FALSE(c->AddChild(&a));
    EXPECT_FALSE(b->AddChild(b.get()));
    b.reset();
    EXPECT_TRUE(a.Children().empty());
    EXPECT_EQ(c->GetParent(), nullptr);
}
