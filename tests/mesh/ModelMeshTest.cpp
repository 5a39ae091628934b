/*
 * Checks a triangle mesh kept in flat arrays: its vertex, triangle and edge queries, its named
 * triangle groups, and how it is copied, reset and flipped. Each triangle takes four ints in the
 * face list, a 3 and then its corners, and a 0 closes the list, so several tests read that list
 * directly. Searches run on a cursor that starts at -1, is handed back in after each match and
 * returns to -1 at the end. Two helpers collect such a search into a vector, and the tests compare
 * that with lists worked out by hand or by scanning the faces.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "MeshFixtures.h"
#include "mesh/ModelMesh.h"

using namespace meshfixtures;

namespace {

// Each successful call leaves the cursor on its match and the next call looks only beyond it, so
// starting at -1 lets triangle 0 be found. The check after the loop holds every search made
// through this helper to resetting the cursor when it runs out.
std::vector<int> TrianglesUsing(const ModelMesh& mesh, int v)
{
    std::vector<int> found;
    int cursor = -1;
    while (mesh.FindTriangleWithVertex(cursor, v))
        found.push_back(cursor);
    EXPECT_EQ(cursor, -1);
    return found;
}

// Same cursor rule as for triangles, but the results are edge numbers, three to a triangle, and
// the order of p and q does not matter.
std::vector<int> EdgesJoining(const ModelMesh& mesh, int p, int q)
{
    std::vector<int> found;
    int cursor = -1;
    while (mesh.FindEdge(cursor, p, q))
        found.push_back(cursor);
    EXPECT_EQ(cursor, -1);
    return found;
}

TriangleSet SetOf(std::initializer_list<int> members)
{
    TriangleSet set;
    for (int t : members)
        set.SetRange(t, 1);
    return set;
}

// Three groups "head", "arm", "leg" holding {1}, {2}, {3}.
std::unique_ptr<ModelMesh> MeshWithThreeGroups()
{
    auto mesh = MakeBox();
    int member = 1;
    for (const char* name : {"head", "arm", "leg"}) {
        // The set dies at the end of each pass, so the mesh has to keep a copy of it and not the
        // pointer.
        TriangleSet set = SetOf({member++});
        EXPECT_TRUE(mesh->AddGroup(name, &set));
    }
    return mesh;
}

}  // namespace

TEST(ModelMesh, StartsEmpty)
{
    auto mesh = std::make_unique<ModelMesh>();
    EXPECT_EQ(mesh->vertexCount, 0);
    EXPECT_EQ(mesh->triangleCount, 0);
    EXPECT_EQ(mesh->texCoordCount, 0);
    EXPECT_EQ(mesh->groupCount, 0);
    // An empty face list is a lone closing 0 where the first triangle's 3 would stand.
    EXPECT_EQ(mesh->faces[0], 0);
    for (int g = 0; g < MaxGroups; ++g) {
        EXPECT_EQ(mesh->groupNames[g], "");
        EXPECT_EQ(mesh->groups[g], nullptr);
    }
    EXPECT_EQ(mesh->usedVertices.Count(), 0);
    EXPECT_EQ(mesh->tempGroup.Count(), 0);
    int a, b, c;
    EXPECT_FALSE(mesh->GetTriangle(0, a, b, c));
    EXPECT_EQ(mesh->EdgeCount(), 0);
}

TEST(ModelMesh, QueriesAnswerFalseOutsideTheMesh)
{
    auto box = MakeBox();
    // These odd starting values show that a query for a number outside the mesh leaves its output
    // arguments untouched.
    int a = -5, b = -5, c = -5;
    Vector3 position{9, 9, 9};
    for (int t : {-1, 12, 2048, 100000})
        EXPECT_FALSE(box->GetTriangle(t, a, b, c)) << t;
    EXPECT_EQ(a, -5);
    // The box has 12 triangles of 3 edges, so 35 is its last edge and 36 the first number past it.
    for (int e : {-1, 36, 100000})
        EXPECT_FALSE(box->GetEdge(e, a, b)) << e;
    for (int v : {-1, 8, 2048})
        EXPECT_FALSE(box->GetVertex(v, position)) << v;
    EXPECT_EQ(position, (Vector3{9, 9, 9}));

    EXPECT_TRUE(box->GetVertex(7, position));
    EXPECT_EQ(position, (Vector3{1, 1, 1}));
    EXPECT_EQ(box->EdgeCount(), 36);
}

TEST(ModelMesh, EdgesRunFromEachCornerToTheNext)
{
    auto mesh = std::make_unique<ModelMesh>();
    AddLooseTriangle(*mesh, {0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    AddLooseTriangle(*mesh, {0, 0, 1}, {1, 0, 1}, {0, 1, 1});
    // Edge e belongs to triangle e / 3 and starts at its corner e % 3. Edge 5 is the last of
    // triangle 1, so it wraps round from vertex 5 to vertex 3.
    const int expected[6][2] = {{0, 1}, {1, 2}, {2, 0}, {3, 4}, {4, 5}, {5, 3}};
    for (int e = 0; e < 6; ++e) {
        int p = -1, q = -1;
        ASSERT_TRUE(mesh->GetEdge(e, p, q));
        EXPECT_EQ(p, expected[e][0]);
        EXPECT_EQ(q, expected[e][1]);
    }
    EXPECT_EQ(EdgesJoining(*mesh, 4, 3), std::vector<int>{3});
    EXPECT_EQ(EdgesJoining(*mesh, 3, 4), std::vector<int>{3});
    EXPECT_EQ(EdgesJoining(*mesh, 0, 4), std::vector<int>{});

    // In a closed box every edge is found twice, once in each direction.
    auto box = MakeBox();
    for (int e = 0; e < box->EdgeCount(); ++e) {
        int p, q;
        ASSERT_TRUE(box->GetEdge(e, p, q));
        std::vector<int> both = EdgesJoining(*box, p, q);
        // This has to stop the test on failure, because the next line indexes both entries.
        ASSERT_EQ(both.size(), 2u);
        EXPECT_TRUE(both[0] == e || both[1] == e);
    }
}

TEST(ModelMesh, FindTriangleWithVertexWalksTheUsers)
{
    auto box = MakeBox();
    // A real vertex that no face uses must give no match, just like a number outside the mesh. It
    // also raises vertexCount to 9, the first invalid number tried below.
    const int unused = AddVertex(*box, {5, 5, 5});
    for (int v = 0; v < 8; ++v) {
        std::vector<int> expected;
        for (int t = 0; t < 12; ++t) {
            // The expected list comes straight from the raw faces. Entry 4 * t holds the corner
            // count, so the corners are at offsets 1 to 3.
            const std::int32_t* f = box->faces + 4 * t;
            if (f[1] == v || f[2] == v || f[3] == v)
                expected.push_back(t);
        }
        EXPECT_EQ(TrianglesUsing(*box, v), expected) << v;
    }
    for (int v : {unused, -1, box->vertexCount, 5000}) {
        int cursor = -1;
        EXPECT_FALSE(box->FindTriangleWithVertex(cursor, v)) << v;
        EXPECT_EQ(cursor, -1);
    }
    // The search continues after triangle 11, the last one, so it must fail without wrapping round
    // to the earlier users of vertex 0.
    int cursor = 11;
    EXPECT_FALSE(box->FindTriangleWithVertex(cursor, 0));
    EXPECT_EQ(cursor, -1);
}

// Readers may leave indices that name no vertex; the queries must neither
// match them nor use them.
TEST(ModelMesh, FaceIndicesOutsideTheVerticesNameNoVertex)
{
    auto mesh = std::make_unique<ModelMesh>();
    for (int k = 0; k < 3; ++k)
        AddVertex(*mesh, {static_cast<float>(k), static_cast<float>(k * k), 0});
    AddTriangle(*mesh, 0, 1, 5000);
    AddTriangle(*mesh, -7, 1, 2);
    AddTriangle(*mesh, 0, 1, 2);
    AddTriangle(*mesh, 3, 1, 2);  // 3 is within the capacity but not a vertex

    int a, b, c;
    EXPECT_FALSE(mesh->GetTriangle(0, a, b, c));
    // The raw index is still handed out when a corner is invalid, so a caller must look at the
    // return value before using a, b or c.
    EXPECT_EQ(c, 5000);
    EXPECT_FALSE(mesh->GetTriangle(1, a, b, c));
    EXPECT_TRUE(mesh->GetTriangle(2, a, b, c));
    EXPECT_FALSE(mesh->GetTriangle(3, a, b, c));

    // Corners are matched one by one: triangle 0 is found through vertex 0 although its third
    // corner is 5000.
    EXPECT_EQ(TrianglesUsing(*mesh, 0), (std::vector<int>{0, 2}));
    EXPECT_EQ(TrianglesUsing(*mesh, 5000), std::vector<int>{});
    EXPECT_EQ(TrianglesUsing(*mesh, -7), std::vector<int>{});
    EXPECT_EQ(TrianglesUsing(*mesh, 3), std::vector<int>{});
    EXPECT_EQ(EdgesJoining(*mesh, 1, 5000), std::vector<int>{});
    // The edge from 1 to 2 is the second of triangles 1, 2 and 3, giving 3 * 1 + 1 = 4, then 7 and
    // 10. The bad first corners of triangles 1 and 3 do not hide it.
    EXPECT_EQ(EdgesJoining(*mesh, 1, 2), (std::vector<int>{4, 7, 10}));
    int p, q;
    // Only the edge's own two ends count. Edge 1 runs to 5000 and fails, while edge 0 of the same
    // triangle joins vertices 0 and 1.
    EXPECT_FALSE(mesh->GetEdge(1, p, q));
    EXPECT_TRUE(mesh->GetEdge(0, p, q));
}

TEST(ModelMesh, AddGroupStopsAtFiftyFourGroups)
{
    auto mesh = MakeBox();
    TriangleSet source = SetOf({4, 5});
    ASSERT_TRUE(mesh->AddGroup("first", &source));
    source.SetRange(6, 1);
    EXPECT_EQ(mesh->groups[0]->Count(), 2) << "the group holds a copy of the source";
    // Slot 0 is taken by "first", so counting from 1 makes each number in a name equal to its
    // slot.
    for (int g = 1; g < MaxGroups; ++g)
        ASSERT_TRUE(mesh->AddGroup("group" + std::to_string(g)));
    EXPECT_EQ(mesh->groupCount, 54);
    // A group added without a source set gets an empty set, not a null pointer.
    EXPECT_EQ(mesh->groups[53]->Count(), 0);

    EXPECT_FALSE(mesh->AddGroup("one too many", &source));
    EXPECT_EQ(mesh->groupCount, 54);
    EXPECT_EQ(mesh->FindGroup("one too many"), -1);
    EXPECT_EQ(mesh->FindGroup("group53"), 53);
}

TEST(ModelMesh, FindGroupMatchesExactlyAndTakesTheFirst)
{
    auto mesh = MakeBox();
    // Names may repeat, and "Arm" sits in slots 0 and 3. Letter case and trailing blanks count as
    // differences.
    for (const char* name : {"Arm", "arm", "Arm ", "Arm", ""})
        ASSERT_TRUE(mesh->AddGroup(name));
    EXPECT_EQ(mesh->FindGroup("Arm"), 0);
    EXPECT_EQ(mesh->FindGroup("arm"), 1);
    EXPECT_EQ(mesh->FindGroup("Arm "), 2);
    EXPECT_EQ(mesh->FindGroup(""), 4);
    EXPECT_EQ(mesh->FindGroup("ARM"), -1);
}

TEST(ModelMesh, DeleteGroupMovesTheLaterGroupsDown)
{
    auto mesh = MeshWithThreeGroups();
    // The addresses are noted before the delete to show that the set objects themselves move down
    // a slot instead of being copied.
    TriangleSet* arm = mesh->groups[1].get();
    TriangleSet* leg = mesh->groups[2].get();

    mesh->DeleteGroup(0);
    EXPECT_EQ(mesh->groupCount, 2);
    EXPECT_EQ(mesh->groupNames[0], "arm");
    EXPECT_EQ(mesh->groupNames[1], "leg");
    EXPECT_EQ(mesh->groups[0].get(), arm);
    EXPECT_EQ(mesh->groups[1].get(), leg);
    EXPECT_TRUE(mesh->groups[1]->Test(3));
    EXPECT_EQ(mesh->groupNames[2], "");
    EXPECT_EQ(mesh->groups[2], nullptr);

    // With two groups left, 2 is the first free slot and 54 lies past the whole table. Both, like
    // -1, must change nothing.
    for (int g : {-1, 2, 54})
        mesh->DeleteGroup(g);
    EXPECT_EQ(mesh->groupCount, 2);

    mesh->DeleteGroup(1);
    EXPECT_EQ(mesh->groupCount, 1);
    EXPECT_EQ(mesh->groupNames[0], "arm");
    EXPECT_EQ(mesh->groups[1], nullptr);
}

TEST(ModelMesh, CopiesOwnTheirGroupSets)
{
    auto original = MeshWithThreeGroups();
    original->usedVertices.SetRange(0, 8);
    original->tempGroup.SetRange(5, 2);

    auto assigned = std::make_unique<ModelMesh>();
    // The target starts with a group of its own, which Assign has to replace: the count below must
    // be 3, not 4.
    assigned->AddGroup("stale");
    assigned->Assign(*original);
    auto constructed = std::make_unique<ModelMesh>(*original);
    auto operatorCopy = std::make_unique<ModelMesh>();
    *operatorCopy = *original;

    for (ModelMesh* copy : {assigned.get(), constructed.get(), operatorCopy.get()}) {
        EXPECT_EQ(copy->vertexCount, 8);
        EXPECT_EQ(copy->triangleCount, 12);
        EXPECT_EQ(copy->groupCount, 3);
        EXPECT_EQ(copy->usedVertices.Count(), 8);
        EXPECT_TRUE(copy->tempGroup.Test(6));
        for (int t = 0; t < 12; ++t) {
            int a, b, c, oa, ob, oc;
            ASSERT_TRUE(copy->GetTriangle(t, a, b, c));
            ASSERT_TRUE(original->GetTriangle(t, oa, ob, oc));
            EXPECT_EQ(std::vector<int>({a, b, c}), std::vector<int>({oa, ob, oc}));
        }
        for (int g = 0; g < 3; ++g) {
            EXPECT_EQ(copy->groupNames[g], original->groupNames[g]);
            ASSERT_NE(copy->groups[g], nullptr);
            // Each copy needs its own set objects. With shared ones, the edits at the end of this
            // loop would show up in the original.
            EXPECT_NE(copy->groups[g].get(), original->groups[g].get());
            EXPECT_EQ(copy->groups[g]->Count(), 1);
        }
        EXPECT_EQ(copy->groups[3], nullptr);
        copy->groups[0]->SetRange(0, 12);
        copy->DeleteGroup(1);
    }
    // Destroying copies leaves the original whole.
    assigned.reset();
    constructed.reset();
    operatorCopy.reset();
    ASSERT_EQ(original->groupCount, 3);
    EXPECT_EQ(original->groupNames[1], "arm");
    EXPECT_EQ(original->groups[0]->Count(), 1);
    EXPECT_TRUE(original->groups[1]->Test(2));
    // Growing this set to 12 members gives the self-assignment below something to lose.
    original->groups[2]->SetRange(0, 12);
    EXPECT_TRUE(original->AddGroup("after"));

    // Releasing the target's groups before reading the source would destroy both here, as they are
    // the same object.
    original->Assign(*original);
    EXPECT_EQ(original->groupCount, 4);
    EXPECT_EQ(original->groups[2]->Count(), 12);
}

TEST(ModelMesh, ResetReleasesGroupsAndEmptiesTheMesh)
{
    auto mesh = MeshWithThreeGroups();
    mesh->usedVertices.SetRange(0, 8);
    mesh->tempGroup.SetRange(0, 3);
    mesh->Finalize();
    mesh->Reset();
    EXPECT_EQ(mesh->vertexCount, 0);
    EXPECT_EQ(mesh->triangleCount, 0);
    EXPECT_EQ(mesh->texCoordCount, 0);
    EXPECT_EQ(mesh->groupCount, 0);
    EXPECT_EQ(mesh->faces[0], 0);
    EXPECT_EQ(mesh->texFaces[0], 0);
    for (int g = 0; g < 3; ++g) {
        EXPECT_EQ(mesh->groupNames[g], "");
        EXPECT_EQ(mesh->groups[g], nullptr);
    }
    EXPECT_EQ(mesh->usedVertices.Count(), 0);
    EXPECT_EQ(mesh->tempGroup.Count(), 0);
    EXPECT_TRUE(mesh->AddGroup("fresh"));
    EXPECT_EQ(mesh->FindGroup("fresh"), 0);
}

TEST(ModelMesh, FlipTriangleReversesFacesAndTextureFaces)
{
    auto mesh = std::make_unique<ModelMesh>();
    AddLooseTriangle(*mesh, {0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    AddLooseTriangle(*mesh, {0, 0, 1}, {1, 0, 1}, {0, 1, 1});
    // The texture numbers differ from the vertex numbers, so a flip that mixed up the two lists
    // would be noticed. Nine entries are two triangles and the closing 0.
    const std::int32_t texture[9] = {3, 10, 11, 12, 3, 20, 21, 22, 0};
    std::copy(std::begin(texture), std::end(texture), mesh->texFaces);

    mesh->FlipTriangle(1);
    // Flipping swaps the first and third corners and keeps the middle one: 3, 4, 5 becomes 5, 4,
    // 3. The leading 3 and the closing 0 stay in place.
    EXPECT_EQ(std::vector<int>(mesh->faces, mesh->faces + 9), (std::vector<int>{3, 0, 1, 2, 3, 5, 4, 3, 0}));
    EXPECT_EQ(std::vector<int>(mesh->texFaces, mesh->texFaces + 9),
              (std::vector<int>{3, 10, 11, 12, 3, 22, 21, 20, 0}));

    for (int t : {-1, 2, 5000})
        mesh->FlipTriangle(t);
    EXPECT_EQ(std::vector<int>(mesh->faces, mesh->faces + 9), (std::vector<int>{3, 0, 1, 2, 3, 5, 4, 3, 0}));
    EXPECT_EQ(mesh->texFaces[9], 0);
}
