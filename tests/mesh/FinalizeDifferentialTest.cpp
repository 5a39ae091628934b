// The fast Finalize against the plain one, result for result: windings,
// used vertices and texture data must be identical on every mesh.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>

#include "LiteralFinalize.h"
#include "MeshFixtures.h"
#include "SampleModels.h"
#include "mesh/MeshReaders.h"

using namespace meshfixtures;

namespace {

// Runs both versions on their own copies of the input, which stays unchanged, and compares the
// results byte for byte. The checks do not stop at the first difference, so one run shows every
// part that differs; `what` names the mesh.
void ExpectSameFinalize(const ModelMesh& input, const std::string& what)
{
    auto fast = std::make_unique<ModelMesh>(input);
    auto plain = std::make_unique<ModelMesh>(input);
    fast->Finalize();
    LiteralFinalize(*plain);
    // Four numbers per triangle, the corner count and three indices, and the closing 0: a box of
    // 12 triangles has 49.
    const std::size_t words = 4 * static_cast<std::size_t>(input.SafeTriangleCount()) + 1;
    EXPECT_EQ(std::memcmp(fast->faces, plain->faces, words * 4), 0) << what;
    EXPECT_EQ(std::memcmp(fast->texFaces, plain->texFaces, words * 4), 0) << what;
    // 256 bytes are the whole set of 2048 bits.
    EXPECT_EQ(std::memcmp(fast->usedVertices.Bytes(), plain->usedVertices.Bytes(), 256), 0) << what;
    EXPECT_EQ(fast->texCoordCount, plain->texCoordCount) << what;
}

// Random triangles over a pool of random vertices; small pools make many
// triangles share vertices and edges.
std::unique_ptr<ModelMesh> RandomMesh(std::mt19937& random, int vertices, int triangles, float spread)
{
    auto mesh = std::make_unique<ModelMesh>();
    std::uniform_real_distribution<float> coordinate(-spread, spread);
    for (int v = 0; v < vertices; ++v)
        AddVertex(*mesh, {coordinate(random), coordinate(random), coordinate(random)});
    // Both ends are included, so there must be at least one vertex. The three corners are picked
    // independently and may coincide, which yields degenerate triangles as well.
    std::uniform_int_distribution<int> pick(0, vertices - 1);
    for (int t = 0; t < triangles; ++t)
        AddTriangle(*mesh, pick(random), pick(random), pick(random));
    return mesh;
}

// Scrambles the windings of a finished mesh and forgets its used vertices, so
// that Finalize has everything to do again.
void Unfinalize(ModelMesh& mesh)
{
    // Flips are chosen by triangle index, so the same triangles are turned on every run.
    for (int t = 0; t < mesh.triangleCount; ++t)
        if (ScrambleFlips(t))
            mesh.FlipTriangle(t);
    // Finalize adds to this set without clearing it, so old entries would hide a vertex it failed
    // to mark.
    mesh.usedVertices.Clear();
}

}  // namespace

TEST(FinalizeDifferential, SeededRandomMeshes)
{
    std::mt19937 random(20261216);
    for (int round = 0; round < 40; ++round) {
        // Grows from 4 vertices and 10 triangles in round 0 to 121 vertices and 283 triangles in
        // round 39. Even rounds spread them widely, odd ones crowd them so that more triangles
        // hide each other.
        int vertices = 4 + round * 3;
        auto mesh = RandomMesh(random, vertices, 10 + round * 7, round % 2 ? 20.0f : 120.0f);
        ExpectSameFinalize(*mesh, "random mesh " + std::to_string(round));
    }
}

TEST(FinalizeDifferential, AdversarialMeshes)
{
    // Each build function receives an empty mesh and fills it.
    struct Case {
        const char* name;
        std::function<void(ModelMesh&)> build;
    } cases[] = {
        {"closed sphere at capacity", [](ModelMesh& m) { m.Assign(*MakeClosedSphere(true)); }},
        {"boxes of separate triangles, scrambled",
         [](ModelMesh& m) {
             // Centres 3 apart with a half size of 1 leave gaps of 1 between the boxes, so
             // neighbours partly hide each other.
             for (int i = 0; i < 6; ++i)
                 AddBox(m, {{float(i * 3), 0, 0}, 1.0f, false, true});
         }},
        {"duplicated and reversed triangles",
         [](ModelMesh& m) {
             AddBox(m, {{0, 0, 0}, 5.0f, true, true});
             // The bound is the box's own 12 triangles and not the growing count. Each gets a copy
             // and a reversed twin, 36 in all, so equal distances and edges shared by more than
             // two triangles occur throughout.
             for (int t = 0; t < 12; ++t) {
                 int a, b, c;
                 m.GetTriangle(t, a, b, c);
                 AddTriangle(m, a, b, c);
                 AddTriangle(m, c, b, a);
             }
         }},
        {"degenerate triangles",
         [](ModelMesh& m) {
             AddBox(m, {{0, 0, 0}, 4.0f, true, true});
             int p = AddVertex(m, {0, 0, 0}), q = AddVertex(m, {1, 1, 1}), r = AddVertex(m, {2, 2, 2});
             AddTriangle(m, p, q, r);  // collinear
             AddTriangle(m, p, p, q);  // repeated corner
             AddTriangle(m, q, q, q);  // a point
         }},
        {"slivers",
         [](ModelMesh& m) {
             // The slivers added to this box have a base 20 long and a height of between 0.0001
             // and about 0.002, so their normals are tiny but not zero.
             AddBox(m, {{0, 0, 0}, 4.0f, true, true});
             for (int i = 0; i < 20; ++i)
                 AddLooseTriangle(m, {-10.0f, float(i), 0}, {10.0f, float(i), 0}, {0.0f, float(i) + 1e-4f, 1e-4f * i});
         }},
        {"coplanar grid facing the viewpoints",
         [](ModelMesh& m) {
             // Rays to centroids pass exactly through shared edges and corners.
             int grid[6][6];
             for (int i = 0; i < 6; ++i)
                 for (int j = 0; j < 6; ++j)
                     grid[i][j] = AddVertex(m, {0, float(i * 2 - 5), float(j * 2 - 5)});
             // 5 x 5 cells of two triangles each. Both are wound the same way and run along the
             // shared diagonal in opposite directions, as consistent neighbours do.
             for (int i = 0; i + 1 < 6; ++i)
                 for (int j = 0; j + 1 < 6; ++j) {
                     AddTriangle(m, grid[i][j], grid[i + 1][j], grid[i + 1][j + 1]);
                     AddTriangle(m, grid[i][j + 1], grid[i][j], grid[i + 1][j + 1]);
                 }
         }},
        {"touching boxes and a hidden inner box",
         [](ModelMesh& m) {
             // Assign replaces the whole mesh, so it has to come before the boxes that are added.
             m.Assign(*MakeCornerTouchingBoxes());
             AddBox(m, {{0, 0, 0}, 0.3f, true, true});
             AddBox(m, {{20, 0, 0}, 10.0f, true, true});
             // Lies entirely within the box of half size 10 around the same centre, so it is
             // hidden from outside.
             AddBox(m, {{20, 0, 0}, 2.0f, false, true});
         }},
        {"open strip far from the origin",
         [](ModelMesh& m) {
             for (int i = 0; i < 30; ++i) {
                 AddVertex(m, {150.0f, float(i), float(i % 2)});
             }
             // Swapping the last two corners on odd steps keeps one winding along the zigzag: 0,
             // 1, 2, then 1, 3, 2.
             for (int i = 0; i + 2 < 30; ++i)
                 AddTriangle(m, i, i + 1 + (i % 2), i + 2 - (i % 2));
         }},
        {"face indices naming no vertex",
         [](ModelMesh& m) {
             AddBox(m, {{0, 0, 0}, 3.0f, true, true});
             int t = AddTriangle(m, 0, 1, 2);
             // Overwrites the second corner directly, since entry 4 * t is the corner count and
             // the three after it are the corners.
             m.faces[4 * t + 2] = 5000;
         }},
    };
    for (const Case& c : cases) {
        auto mesh = std::make_unique<ModelMesh>();
        c.build(*mesh);
        ExpectSameFinalize(*mesh, c.name);
    }
}

TEST(FinalizeDifferential, RealModels)
{
    // The sample models are optional, so their absence skips the test instead of failing it.
    if (!samplemodels::Installed())
        GTEST_SKIP() << samplemodels::MissingReason();
    const std::filesystem::path models = samplemodels::Folder();
    const char* files[] = {"OBJ/box.obj", "OBJ/spider.obj", "OBJ/regr01.obj", "OBJ/concave_polygon.obj",
                           "3DS/fels.3ds", "3DS/test1.3ds", "3DS/cubes_with_alpha.3DS", "3DS/RotatingCube.3DS"};
    int compared = 0;
    for (const char* file : files) {
        std::string path = (models / file).string();
        auto mesh = std::make_unique<ModelMesh>();
        // The comparison is case-sensitive, so a name ending in .OBJ would go to the 3DS reader;
        // the names listed all use lower case for that format.
        bool obj = std::filesystem::path(path).extension() == ".obj";
        int result = obj ? ReadObjFile(*mesh, path) : Read3dsFile(*mesh, path);
        if (result != 0)
            continue;  // beyond the capacities or not a mesh
        // Without this the mesh would already be finished, and both versions could agree by doing
        // nothing.
        Unfinalize(*mesh);
        ExpectSameFinalize(*mesh, file);
        ++compared;
    }
    // Files that cannot be read are passed over, so this makes sure that at least half of the
    // eight were really compared.
    EXPECT_GE(compared, 4);
}
