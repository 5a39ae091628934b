/*
 * Checks the triangle-adjacency routines on small meshes built by hand, where the right answer can
 * be counted out. Flood fills start from a vertex and gather the allowed triangles reachable
 * through shared vertices, while neighbour queries follow shared edges. The plane split sorts the
 * triangles of a source set into three output sets. The tests depend on build order: triangles are
 * numbered as they are added, so a box added second holds 12 to 23 and a table row's index is also
 * its triangle's number.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "MeshFixtures.h"
#include "groups/MeshAdjacency.h"

using namespace meshfixtures;

namespace {

// Lists consecutive triangle numbers as an expected result: Span(12, 12) gives 12 to 23, and a
// count of zero gives an empty list.
std::vector<int> Span(int first, int count)
{
    std::vector<int> span;
    for (int i = first; i < first + count; ++i)
        span.push_back(i);
    return span;
}

}  // namespace

TEST(FloodFill, CollectsTrianglesConnectedThroughSharedVertices)
{
    auto separate = std::make_unique<ModelMesh>();
    AddBox(*separate, {});
    BoxOptions far;
    far.centre = {5.0f, 0.0f, 0.0f};
    BoxIndices second = AddBox(*separate, far);
    auto touching = MakeCornerTouchingBoxes();

    // Allowed: everything but the triangles of the second box at the shared
    // corner, which cuts the only path between the two boxes.
    TriangleSet cut = AllTriangles(*touching);
    const int sharedVertex = 7;
    // The second box holds triangles 12 to 23. Each triangle takes four ints in the face array,
    // with its vertices in slots 1 to 3, hence the stride of 4 and the skipped slot 0.
    for (int t = 12; t < 24; ++t) {
        const std::int32_t* f = touching->faces + 4 * t;
        if (f[1] == sharedVertex || f[2] == sharedVertex || f[3] == sharedVertex)
            cut.ClearRange(t, 1);
    }

    struct Case {
        const char* name;
        const ModelMesh& mesh;
        TriangleSet allowed;
        int seed;
        std::vector<int> expected;
    };
    // The seed is a vertex, not a triangle. The last two rows try the values just outside the
    // valid vertices, vertexCount and -1, and both must give an empty fill rather than an error.
    const Case cases[] = {
        {"first of two separate boxes", *separate, AllTriangles(*separate), 0, Span(0, 12)},
        {"second of two separate boxes", *separate, AllTriangles(*separate), second.corners[3], Span(12, 12)},
        {"boxes touching at a corner", *touching, AllTriangles(*touching), 0, Span(0, 24)},
        {"seeded at the shared corner", *touching, AllTriangles(*touching), sharedVertex, Span(0, 24)},
        {"path cut by the allowed set", *touching, cut, 0, Span(0, 12)},
        {"nothing allowed", *touching, TriangleSet(), 0, {}},
        {"seed no triangle uses", *touching, AllTriangles(*touching), touching->vertexCount, {}},
        {"seed outside every set", *touching, AllTriangles(*touching), -1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TriangleSet result;
        // A stale member far beyond the mesh's triangles: if the fill only added to its output,
        // 2000 would turn up in the member list below.
        result.SetRange(2000, 1);  // cleared by the fill
        EXPECT_EQ(FloodFill(c.mesh, result, c.allowed, c.seed), static_cast<int>(c.expected.size()));
        EXPECT_EQ(Members(result), c.expected);
    }
}

TEST(Neighbours, EachTriangleOfAClosedBoxHasThree)
{
    auto box = MakeBox();
    for (int t = 0; t < 12; ++t) {
        int out[3] = {-1, -1, -1};
        ASSERT_EQ(Neighbours(*box, t, out, 3), 3);
        // With a null output the capacity is ignored and the full count comes back, so a caller
        // can ask for the size first.
        ASSERT_EQ(Neighbours(*box, t, nullptr, 0), 3);
        int a, b, c;
        ASSERT_TRUE(box->GetTriangle(t, a, b, c));
        for (int u : out) {
            ASSERT_NE(u, t);
            const std::int32_t* f = box->faces + 4 * u;
            // Counts the corners of u that also belong to t. Exactly two means a common edge; one
            // would be a mere touching corner and three the same triangle again.
            int shared = 0;
            for (int v : {a, b, c})
                shared += (f[1] == v || f[2] == v || f[3] == v) ? 1 : 0;
            EXPECT_EQ(shared, 2) << "triangle " << u << " listed for " << t;
        }
    }
}

TEST(Neighbours, CapacityLimitsWhatIsStoredAndCounted)
{
    auto box = MakeBox();
    int out[3] = {-1, -1, -1};
    EXPECT_EQ(Neighbours(*box, 0, out, 2), 2);
    EXPECT_NE(out[0], -1);
    EXPECT_NE(out[1], -1);
    EXPECT_EQ(out[2], -1);
    // A real buffer with capacity 0 counts nothing, unlike the null buffer, which gives the full
    // count.
    EXPECT_EQ(Neighbours(*box, 0, out, 0), 0);

    // Out-of-range triangles and triangles sharing no vertex have none.
    EXPECT_EQ(Neighbours(*box, -1, nullptr, 0), 0);
    EXPECT_EQ(Neighbours(*box, 12, nullptr, 0), 0);
    BoxOptions loose;
    // Without shared vertices each triangle has corners of its own, so edges that coincide in
    // space still make no neighbours: adjacency goes by vertex index, not position.
    loose.sharedVertices = false;
    EXPECT_EQ(Neighbours(*MakeBox(loose), 0, nullptr, 0), 0);
}

TEST(Neighbours, ATriangleIsListedOncePerSharedEdge)
{
    auto mesh = std::make_unique<ModelMesh>();
    int a = AddVertex(*mesh, {0, 0, 0});
    int b = AddVertex(*mesh, {1, 0, 0});
    int c = AddVertex(*mesh, {0, 1, 0});
    AddTriangle(*mesh, a, b, c);
    // The same three vertices in reverse order, so triangle 1 shares all three edges with triangle
    // 0 and is listed three times.
    AddTriangle(*mesh, c, b, a);
    int out[4] = {};
    EXPECT_EQ(Neighbours(*mesh, 0, out, 4), 3);
    EXPECT_EQ(std::vector<int>(out, out + 3), (std::vector<int>{1, 1, 1}));
}

TEST(SplitByPlane, ClassifiesTrianglesByTheirCorners)
{
    struct Case {
        const char* name;
        float z[3];
        int expected;  // +1 positive, -1 negative, 0 on plane
    };
    // The second and third rows bracket the tolerance: 0.0000005 still counts as on the plane,
    // 0.000002 no longer does. A triangle with corners beyond it on both sides goes to the
    // on-plane set.
    const Case cases[] = {
        {"lying in the plane", {0.0f, 0.0f, 0.0f}, 0},
        {"one corner within tolerance", {0.0000005f, 0.0f, 0.0f}, 0},
        {"one corner just beyond tolerance", {0.000002f, 0.0f, 0.0f}, 1},
        {"one corner on, two in front", {0.0f, 1.0f, 1.0f}, 1},
        {"two on, one behind", {0.0f, 0.0f, -1.0f}, -1},
        {"all in front", {1.0f, 2.0f, 3.0f}, 1},
        {"all behind", {-1.0f, -2.0f, -3.0f}, -1},
        {"crossing the plane", {1.0f, -1.0f, 0.0f}, 0},
        {"crossing without touching", {1.0f, 1.0f, -0.5f}, 0},
    };
    auto mesh = std::make_unique<ModelMesh>();
    for (const Case& c : cases)
        AddLooseTriangle(*mesh, {0, 0, c.z[0]}, {1, 0, c.z[1]}, {0, 1, c.z[2]});
    AddLooseTriangle(*mesh, {0, 0, 5}, {1, 0, 5}, {0, 1, 5});  // not in the source
    // Vertex 9999 does not exist. With nine rows above, this is triangle 10 and the one left out
    // of the source is triangle 9; neither may land in an output.
    const int corrupt = AddTriangle(*mesh, 0, 1, 9999);

    TriangleSet source = AllTriangles(*mesh);
    source.ClearRange(corrupt - 1, 1);
    TriangleSet positive, negative, onPlane;
    positive.SetRange(2000, 1);  // the outputs are not cleared first
    // The plane passes through the origin facing +z, so a corner's signed distance is simply its
    // z.
    SplitByPlane(*mesh, source, {0, 0, 1}, {0, 0, 0}, positive, negative, onPlane);

    for (int t = 0; t < static_cast<int>(std::size(cases)); ++t) {
        SCOPED_TRACE(cases[t].name);
        EXPECT_EQ(positive.Test(t), cases[t].expected == 1);
        EXPECT_EQ(negative.Test(t), cases[t].expected == -1);
        EXPECT_EQ(onPlane.Test(t), cases[t].expected == 0);
    }
    for (int t : {corrupt - 1, corrupt}) {
        EXPECT_FALSE(positive.Test(t) || negative.Test(t) || onPlane.Test(t)) << t;
    }
    EXPECT_TRUE(positive.Test(2000));
}
