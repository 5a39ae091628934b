#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "MeshFixtures.h"
#include "mesh/MeshOrientation.h"
#include "mesh/MeshReaders.h"
#include "mesh/ModelMesh.h"

using namespace meshfixtures;

namespace {

std::vector<int> Faces(const ModelMesh& mesh)
{
    return std::vector<int>(mesh.faces, mesh.faces + 4 * mesh.triangleCount + 1);
}

// Triangles first..first+count-1 whose normal points towards `centre`.
std::vector<int> FacingInward(const ModelMesh& mesh, int first, int count, const Vec3d& centre)
{
    std::vector<int> inward;
    for (int t = first; t < first + count; ++t) {
        if (Dot(TriangleNormal(mesh, t), TriangleCentroid(mesh, t) - centre) <= 0.0)
            inward.push_back(t);
    }
    return inward;
}

// Vertices p = (0, 0, -0.5) and q = (0, 0, 0.5) inside the unit box round the
// origin, and triangle (p, q, s) reaching out to s = (-10, 0, 0). It lies in
// the plane y = 0, so only the viewpoints on the y axis see it; the part of
// the plane inside the box is seen from nowhere.
struct Fin {
    int p, q, s, triangle;
};

Fin AddFin(ModelMesh& mesh, bool reversed)
{
    Fin fin;
    fin.p = AddVertex(mesh, {0, 0, -0.5f});
    fin.q = AddVertex(mesh, {0, 0, 0.5f});
    fin.s = AddVertex(mesh, {-10, 0, 0});
    fin.triangle = reversed ? AddTriangle(mesh, fin.s, fin.q, fin.p) : AddTriangle(mesh, fin.p, fin.q, fin.s);
    return fin;
}

bool Uses(const ModelMesh& mesh, int t, int v)
{
    if (v < 0 || v >= mesh.vertexCount)
        return false;
    const std::int32_t* f = mesh.faces + 4 * t;
    return f[1] == v || f[2] == v || f[3] == v;
}

// The neighbour step written recursively, straight from its description.
void RecursivePropagate(ModelMesh& mesh, int t, TriangleSet& undecided)
{
    const int a = mesh.faces[4 * t + 1], b = mesh.faces[4 * t + 2], c = mesh.faces[4 * t + 3];
    auto decide = [&](int u) {
        const std::int32_t* f = mesh.faces + 4 * u;
        bool sameDirection = false;
        const int mine[3] = {a, b, c};
        for (int k = 0; k < 3; ++k) {
            for (int m = 0; m < 3; ++m) {
                int p = f[1 + k], q = f[1 + (k + 1) % 3];
                if (Uses(mesh, u, p) && Uses(mesh, u, q) && mine[m] == p && mine[(m + 1) % 3] == q)
                    sameDirection = true;
            }
        }
        if (sameDirection)
            mesh.FlipTriangle(u);
        undecided.ClearRange(u, 1);
        RecursivePropagate(mesh, u, undecided);
    };
    int cursor = -1;
    while (mesh.FindTriangleWithVertex(cursor, a)) {
        if (undecided.Test(cursor) && (Uses(mesh, cursor, b) || Uses(mesh, cursor, c)))
            decide(cursor);
    }
    cursor = -1;
    while (mesh.FindTriangleWithVertex(cursor, b)) {
        if (undecided.Test(cursor) && Uses(mesh, cursor, c))
            decide(cursor);
    }
}

void RecursiveOrientByNeighbours(ModelMesh& mesh, TriangleSet& undecided)
{
    bool changed = true;
    while (changed) {
        changed = false;
        for (int t = 0; t < mesh.triangleCount; ++t) {
            if (undecided.Test(t))
                continue;
            int before = undecided.Count();
            RecursivePropagate(mesh, t, undecided);
            changed = changed || undecided.Count() != before;
        }
    }
}

}  // namespace

TEST(Finalize, SphereFixtureIsClosedWithFullCapacity)
{
    auto sphere = MakeClosedSphere(true);
    EXPECT_EQ(sphere->triangleCount, MaxMeshTriangles);
    EXPECT_EQ(sphere->vertexCount, 1026);
    EXPECT_TRUE(IsClosed(*sphere));
    EXPECT_TRUE(IsClosed(*MakeBox()));
}

TEST(Finalize, TurnsEveryTriangleOfAClosedMeshOutward)
{
    BoxOptions shared;
    shared.scrambleWinding = true;
    BoxOptions separate = shared;
    separate.sharedVertices = false;
    BoxOptions offset = shared;
    offset.centre = {30, -20, 10};
    offset.halfSize = 5;
    struct Case {
        const char* name;
        std::unique_ptr<ModelMesh> mesh;
        Vec3d centre;
    };
    Case cases[] = {
        {"box with shared vertices", MakeBox(shared), {0, 0, 0}},
        {"box of separate triangles", MakeBox(separate), {0, 0, 0}},
        {"box away from the origin", MakeBox(offset), {30, -20, 10}},
        {"sphere of 2048 triangles", MakeClosedSphere(true), {0, 0, 0}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelMesh& mesh = *c.mesh;
        ASSERT_FALSE(FacingInward(mesh, 0, mesh.triangleCount, c.centre).empty()) << "fixture is not scrambled";
        mesh.Finalize();
        EXPECT_EQ(FacingInward(mesh, 0, mesh.triangleCount, c.centre), std::vector<int>{});
    }
}

TEST(Finalize, AnEqualDistanceGoesToTheTriangleLookedFor)
{
    // Triangle 12 lies on triangle 0 with the opposite winding: both are hit
    // at the same distance, and each is visible when it is the one looked for.
    auto mesh = MakeBox();
    const std::int32_t* f = mesh->faces;
    AddTriangle(*mesh, f[3], f[2], f[1]);
    mesh->Finalize();
    EXPECT_EQ(FacingInward(*mesh, 0, 13, {0, 0, 0}), std::vector<int>{});
}

TEST(Finalize, TrianglesNoViewpointOrNeighbourReachesKeepTheirWinding)
{
    // A tetrahedron shut inside a box, one face wound against the others.
    BoxOptions scrambled;
    scrambled.scrambleWinding = true;
    auto enclosed = MakeBox(scrambled);
    {
        ModelMesh& m = *enclosed;
        int a = AddVertex(m, {0.5f, 0, 0}), b = AddVertex(m, {-0.3f, 0.4f, 0}),
            c = AddVertex(m, {-0.3f, -0.4f, 0}), d = AddVertex(m, {0, 0, 0.6f});
        AddTriangle(m, a, b, c);
        AddTriangle(m, a, b, d);
        AddTriangle(m, b, d, c);
        AddTriangle(m, c, a, d);
    }
    // A box further from every viewpoint than the search distance.
    BoxOptions far;
    far.centre = {300000, 0, 0};
    far.scrambleWinding = true;
    auto distant = MakeBox(far);

    for (auto* mesh : {enclosed.get(), distant.get()}) {
        const int hiddenFirst = mesh == enclosed.get() ? 12 : 0;
        std::vector<int> before = Faces(*mesh);
        mesh->Finalize();
        std::vector<int> after = Faces(*mesh);
        EXPECT_EQ(std::vector<int>(after.begin() + 4 * hiddenFirst, after.end()),
                  std::vector<int>(before.begin() + 4 * hiddenFirst, before.end()));
        EXPECT_EQ(FacingInward(*mesh, 0, hiddenFirst, {0, 0, 0}), std::vector<int>{});
    }
}

TEST(Finalize, HiddenTrianglesFollowTheirVisibleNeighbour)
{
    // The fin is seen from (0, 200, 0) and turned to face +y. Its partner
    // shares the edge p-q but lies inside the box, so only the neighbour step
    // can orient it; both end up facing +y, for every starting winding.
    for (bool finReversed : {false, true}) {
        for (bool partnerReversed : {false, true}) {
            SCOPED_TRACE(testing::Message() << "fin reversed " << finReversed << ", partner reversed "
                                            << partnerReversed);
            auto mesh = MakeBox({});
            Fin fin = AddFin(*mesh, finReversed);
            int r = AddVertex(*mesh, {0.5f, 0, 0});
            int partner = partnerReversed ? AddTriangle(*mesh, fin.q, fin.p, r) : AddTriangle(*mesh, fin.p, fin.q, r);
            mesh->Finalize();
            EXPECT_GT(TriangleNormal(*mesh, fin.triangle).y, 0.0);
            EXPECT_GT(TriangleNormal(*mesh, partner).y, 0.0);
            EXPECT_EQ(FacingInward(*mesh, 0, 12, {0, 0, 0}), std::vector<int>{});
        }
    }
}

TEST(Finalize, LongChainsOfHiddenTrianglesAreOriented)
{
    // A strip of 2034 triangles inside the box, reached only through the fin:
    // every triangle but the first is found from the one before it.
    auto mesh = MakeBox({});
    Fin fin = AddFin(*mesh, true);
    constexpr int kSegments = 1017;
    std::vector<int> lower{fin.p}, upper{fin.q};
    for (int k = 1; k <= kSegments; ++k) {
        float x = 0.9f * static_cast<float>(k) / kSegments;
        lower.push_back(AddVertex(*mesh, {x, 0, -0.5f}));
        upper.push_back(AddVertex(*mesh, {x, 0, 0.5f}));
    }
    const int firstStrip = mesh->triangleCount;
    for (int k = 0; k < kSegments; ++k) {
        AddTriangle(*mesh, lower[k], lower[k + 1], upper[k]);
        AddTriangle(*mesh, lower[k + 1], upper[k + 1], upper[k]);
    }
    for (int t = firstStrip; t < mesh->triangleCount; ++t) {
        if (ScrambleFlips(t))
            mesh->FlipTriangle(t);
    }
    ASSERT_LE(mesh->triangleCount, MaxMeshTriangles);
    ASSERT_LE(mesh->vertexCount, MaxMeshVertices);

    mesh->Finalize();
    EXPECT_GT(TriangleNormal(*mesh, fin.triangle).y, 0.0);
    int facingDown = 0;
    for (int t = firstStrip; t < mesh->triangleCount; ++t)
        facingDown += TriangleNormal(*mesh, t).y > 0.0 ? 0 : 1;
    EXPECT_EQ(facingDown, 0);
}

// Where triangles meet in more than pairs the outcome depends on the visiting
// order, so random meshes over a few vertices tell whether the explicit stack
// visits exactly as the recursion does.
TEST(Finalize, NeighbourStepVisitsInRecursiveOrder)
{
    std::mt19937 random(2024);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        auto mesh = std::make_unique<ModelMesh>();
        const int vertexCount = 6 + round % 10;
        for (int v = 0; v < vertexCount; ++v)
            AddVertex(*mesh, {static_cast<float>(v), static_cast<float>(v * v % 7), static_cast<float>(v % 3)});
        const int triangleCount = 20 + static_cast<int>(random() % 100);
        for (int t = 0; t < triangleCount; ++t) {
            int a = static_cast<int>(random() % vertexCount);
            int b = static_cast<int>(random() % vertexCount);
            int c = static_cast<int>(random() % vertexCount);
            AddTriangle(*mesh, a, b, c);
        }
        TriangleSet undecided;
        undecided.SetRange(0, triangleCount);
        for (int t = 0; t < triangleCount; ++t) {
            if (random() % 8 == 0)
                undecided.ClearRange(t, 1);
        }
        auto expected = std::make_unique<ModelMesh>(*mesh);
        TriangleSet expectedUndecided = undecided;
        RecursiveOrientByNeighbours(*expected, expectedUndecided);

        OrientByNeighbours(*mesh, undecided);
        ASSERT_EQ(Faces(*mesh), Faces(*expected));
        ASSERT_TRUE(undecided.IsSubsetOf(expectedUndecided) && expectedUndecided.IsSubsetOf(undecided));
    }
}

TEST(Finalize, SuppliesTextureCoordinatesOnlyWhenThereAreNone)
{
    auto bare = MakeBox();
    bare->texCoords[0].w = 7.0f;
    bare->Finalize();
    ASSERT_EQ(bare->texCoordCount, 3);
    const float expected[3][2] = {{0, 0}, {0, 10}, {5, 5}};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(bare->texCoords[k].u, expected[k][0]);
        EXPECT_EQ(bare->texCoords[k].v, expected[k][1]);
    }
    EXPECT_EQ(bare->texCoords[0].w, 7.0f);
    for (int t = 0; t < 12; ++t)
        EXPECT_EQ(std::vector<int>(bare->texFaces + 4 * t, bare->texFaces + 4 * t + 4), (std::vector<int>{3, 0, 1, 2}));
    EXPECT_EQ(bare->texFaces[48], 0);

    // Coordinates already read stay as they are; the box is outward already,
    // so nothing is flipped either.
    auto textured = MakeBox();
    textured->texCoordCount = 5;
    for (int k = 0; k < 5; ++k)
        textured->texCoords[k] = {static_cast<float>(k), 1.0f, 0.0f};
    for (int t = 0; t < 12; ++t) {
        const std::int32_t run[4] = {3, t % 5, (t + 1) % 5, (t + 2) % 5};
        std::copy(std::begin(run), std::end(run), textured->texFaces + 4 * t);
    }
    std::vector<int> texFacesBefore(textured->texFaces, textured->texFaces + 49);
    textured->Finalize();
    EXPECT_EQ(textured->texCoordCount, 5);
    EXPECT_EQ(textured->texCoords[4].u, 4.0f);
    EXPECT_EQ(std::vector<int>(textured->texFaces, textured->texFaces + 49), texFacesBefore);

    auto empty = std::make_unique<ModelMesh>();
    empty->Finalize();
    EXPECT_EQ(empty->texCoordCount, 3);
    EXPECT_EQ(empty->texFaces[0], 0);
}

TEST(Finalize, AddsTheVerticesTrianglesUse)
{
    auto mesh = MakeBox();
    const int unused = AddVertex(*mesh, {3, 3, 3});
    mesh->usedVertices.SetRange(100, 1);  // kept: the set is not cleared first
    mesh->Finalize();
    EXPECT_EQ(mesh->usedVertices.Count(), 9);
    EXPECT_EQ(mesh->usedVertices.FindSetRun(0, 8), 0);
    EXPECT_FALSE(mesh->usedVertices.Test(unused));
    EXPECT_TRUE(mesh->usedVertices.Test(100));
}

TEST(Finalize, FaceIndicesThatNameNoVertexAreHarmless)
{
    BoxOptions scrambled;
    scrambled.scrambleWinding = true;
    auto mesh = MakeBox(scrambled);
    AddTriangle(*mesh, 0, 5000, -3);
    AddTriangle(*mesh, 2047, INT32_MIN, INT32_MAX);
    std::vector<int> corruptBefore(mesh->faces + 48, mesh->faces + 57);
    mesh->Finalize();
    EXPECT_EQ(FacingInward(*mesh, 0, 12, {0, 0, 0}), std::vector<int>{});
    EXPECT_EQ(std::vector<int>(mesh->faces + 48, mesh->faces + 57), corruptBefore);
    EXPECT_EQ(mesh->usedVertices.Count(), 8);

    // Counts beyond the capacities are clipped, never followed.
    auto overfull = MakeBox(scrambled);
    overfull->triangleCount = 5000;
    overfull->vertexCount = 9000;
    overfull->Finalize();
    int a, b, c;
    EXPECT_FALSE(overfull->GetTriangle(MaxMeshTriangles, a, b, c));
    EXPECT_EQ(overfull->texFaces[4 * MaxMeshTriangles], 0);
}

// Found by fuzzing: a 3D Studio file whose vertices had turned into NaNs,
// infinities and one vertex shared by most triangles took more than a second
// to import. Triangles that no ray can ever reach first (a zero normal, a
// plane that is not finite) were tested on every ray, and the neighbour step
// searched the triangle list of the shared vertex anew at every step. Such
// triangles are read and left as they are; what a full mesh of them costs is
// measured in bench/mesh (FinalizeBench).
TEST(Finalize, TrianglesNoRayCanReachAreLeftAsTheyAre)
{
    auto mesh = std::make_unique<ModelMesh>();
    std::string reason;
    EXPECT_EQ(Read3dsFile(*mesh, VARDELIN_FIXTURES_DIR "/fuzz/3ds-hub-vertex-and-non-finite-corners.3ds", &reason), 0)
        << reason;
    EXPECT_EQ(mesh->triangleCount, 768);

    // 2048 triangles with an infinite corner each, and 2048 whose corners lie
    // on a line.
    for (bool onALine : {false, true}) {
        SCOPED_TRACE(onALine ? "corners on a line" : "infinite corners");
        mesh = MakeUnreachableMesh(onALine);
        const std::vector<int> before = Faces(*mesh);
        mesh->Finalize();
        EXPECT_EQ(Faces(*mesh), before);  // nothing is seen, nothing is turned
    }
}
