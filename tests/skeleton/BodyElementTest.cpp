/*
 * Checks how a body element's flags, shape and mesh act on each other: which colour wins, which
 * triangles get painted, what survives a rebuild or a reset, and how flips and turns rewrite the
 * mesh. Elements get their shape either ready-made, as a sphere handed over through SetShape, or
 * by filling the mesh and then calling RebuildShape.
 */
#include <gtest/gtest.h>

#include "SkeletonScene.h"
#include "mesh/BitSet.h"

namespace {

std::unique_ptr<C3dImportShape> Sphere()
{
    auto shape = std::make_unique<C3dImportShape>();
    shape->CreateSphere(1.0, 4);
    return shape;
}

}  // namespace

TEST(BodyElement, ColourFollowsEnabledAccentAlternateInThatOrder)
{
    BodyElement element;
    element.SetEnabled(0);
    element.SetAccent(1);
    // Accent and alternate are now both set, so the colours below show accent winning, then
    // alternate once accent is cleared, then plain white.
    element.SetAlternate(1);
    // Flags are kept without a shape; installing a shape always shows it.
    element.SetShape(Sphere());
    EXPECT_EQ(element.enabled, 1);
    EXPECT_EQ(ColourOf(element), 'b');
    element.SetAccent(0);
    EXPECT_EQ(ColourOf(element), 'g');
    element.SetAlternate(0);
    EXPECT_EQ(ColourOf(element), 'w');
    // A mark paints over the colour without touching the flags, so Unmark can work the colour out
    // from them again.
    element.Mark();
    EXPECT_EQ(ColourOf(element), 'r');
    element.Unmark();
    EXPECT_EQ(ColourOf(element), 'w');
    element.SetEnabled(0);
    EXPECT_EQ(ColourOf(element), 'h');
    element.SetAccent(1);
    EXPECT_EQ(ColourOf(element), 'h');
}

TEST(BodyElement, GeneratedModelIsAlwaysBlue)
{
    GeneratedModel generated;
    generated.SetShape(Sphere());
    // Clearing the accent has no effect on this type: the flag itself stays 1, not just the
    // colour.
    generated.SetAccent(0);
    EXPECT_EQ(generated.accent, 1);
    EXPECT_EQ(ColourOf(generated), 'b');
}

TEST(BodyElement, TrianglePaintingWorksInRunsWithinTheMesh)
{
    auto element = std::make_unique<BodyElement>();
    ModelMesh& mesh = element->mesh;
    // A strip of six triangles.
    mesh.vertexCount = 8;
    // Integer division puts the vertices in pairs, 0 and 1 at x = 0, 2 and 3 at x = 1, so any
    // three in a row form a triangle.
    for (int v = 0; v < 8; ++v)
        mesh.vertices[v] = {float(v / 2), float(v % 2), 0};
    mesh.triangleCount = 6;
    for (int t = 0; t < 6; ++t) {
        // Each triangle takes four words, its corner count and three vertex indices; the zero
        // written at word 6 * 4 = 24 ends the list.
        int words[4] = {3, t, t + 1, t + 2};
        std::copy(words, words + 4, mesh.faces + 4 * t);
    }
    mesh.faces[24] = 0;
    ASSERT_TRUE(element->RebuildShape());
    ASSERT_EQ(element->Shape()->FaceCount(), 6);

    TriangleSet set;
    // The arguments are first and count: the ranges cover triangles 1 and 2, then 5, then 100 to
    // 104.
    set.SetRange(1, 2);
    set.SetRange(5, 1);
    set.SetRange(100, 5);  // beyond the triangles: ignored
    element->ShowSelection(set);
    const ElementTextures& t = ElementTextures::Get();
    // Textures are compared by address, so a face must use the shared texture object itself.
    const C3dTexture* expected[6] = {&t.normal, &t.accent, &t.accent, &t.normal, &t.normal, &t.accent};
    for (int f = 0; f < 6; ++f)
        EXPECT_EQ(element->Shape()->FaceTexture(f), expected[f]) << f;

    element->SetEnabled(0);
    element->ShowTriangles(set);  // nothing shown on a hidden element
    EXPECT_EQ(element->Shape()->FaceTexture(1), &t.hidden);
}

TEST(BodyElement, RebuildKeepsTheNameAndResetRestoresDefaults)
{
    auto element = std::make_unique<BodyElement>();
    element->SetShape(Sphere());
    element->Shape()->SetName("File object: x.obj");
    element->SetSolid(0);
    EXPECT_EQ(element->Shape()->Quality(), C3dRenderQuality::Wireframe);
    element->RebuildShape();
    EXPECT_EQ(element->Shape()->GetName(), "File object: x.obj");
    EXPECT_EQ(element->Shape()->Quality(), C3dRenderQuality::Wireframe);
    // Position and solid both differ from their defaults by now, so the reset has something to
    // undo.
    element->position = {1, 2, 3};
    element->Reset();
    EXPECT_EQ(element->Shape(), nullptr);
    EXPECT_EQ(element->solid, 1);
    EXPECT_EQ(element->position, (Vector3{0, 0, 0}));
    EXPECT_EQ(element->direction, (Vector3{1, 0, 0}));
}

TEST(BodyElement, FlipsAndTurnsWorkOnTheShapeAsPlacedInTheReferenceFrame)
{
    C3dScene scene;
    struct Case {
        const char* name;
        void (BodyElement::*change)();
        Vector3 expected;
    } cases[] = {
        {"flip x", &BodyElement::FlipMeshX, {-1, 2, 3}}, {"flip y", &BodyElement::FlipMeshY, {1, -2, 3}},
        {"flip z", &BodyElement::FlipMeshZ, {1, 2, -3}}, {"rotate x", &BodyElement::RotateMeshX, {1, 3, -2}},
        {"rotate y", &BodyElement::RotateMeshY, {-3, 2, 1}}, {"rotate z", &BodyElement::RotateMeshZ, {2, -1, 3}},
    };
    for (const Case& c : cases) {
        // A fresh element for each case keeps one change from adding to the next.
        auto element = std::make_unique<BodyElement>();
        element->SetReferenceFrame(&scene);
        ModelMesh& mesh = element->mesh;
        mesh.vertexCount = 3;
        // With x = 0 in the mesh, a flip that ignored the shape's position would leave 0 instead
        // of the expected -1.
        mesh.vertices[0] = {0, 2, 3};
        mesh.vertices[1] = {5, 5, 5};
        mesh.vertices[2] = {6, 6, 7};
        mesh.triangleCount = 1;
        const int words[5] = {3, 0, 1, 2, 0};
        std::copy(words, words + 5, mesh.faces);
        element->RebuildShape();
        scene.AddChild(element->Shape());
        element->Shape()->SetPosition(&scene, {1, 0, 0});  // the user moved it: vertex 0 stands at (1, 2, 3)
        (element.get()->*c.change)();
        // The mesh itself now holds the placed and changed vertex: rotate z takes (x, y, z) to (y,
        // -x, z), so (1, 2, 3) becomes (2, -1, 3).
        EXPECT_EQ(mesh.vertices[0], c.expected) << c.name;
        EXPECT_EQ(mesh.triangleCount, 1) << c.name;
    }
}
