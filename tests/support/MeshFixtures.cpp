/*
 * Builds triangle meshes of known shape by appending to a ModelMesh and raising its counts:
 * vertices go in first, then the triangles that name them by index. Boxes and the sphere pass each
 * triangle through one helper that picks the outward winding, and scrambling runs last, so it
 * starts from a known orientation. The normal, centroid and closedness queries read the face list
 * directly, four entries to a triangle with the corners in the last three.
 */
#include "MeshFixtures.h"

#include <cmath>
#include <cstdint>
#include <algorithm>
#include <limits>
#include <map>
#include <utility>

namespace meshfixtures {

namespace {

// Corners of each box side in cyclic order, with the side's outward axis.
struct BoxSide {
    // The cyclic order lets AddBox cut the side along the diagonal from corners[0] to corners[2];
    // the direction round the side is free, as the winding is settled later.
    int corners[4];
    Vec3d outward;
};

const BoxSide kBoxSides[6] = {
    {{0, 2, 6, 4}, {-1, 0, 0}}, {{1, 3, 7, 5}, {1, 0, 0}},
    {{0, 1, 5, 4}, {0, -1, 0}}, {{2, 3, 7, 6}, {0, 1, 0}},
    {{0, 1, 3, 2}, {0, 0, -1}}, {{4, 5, 7, 6}, {0, 0, 1}},
};

Vector3 BoxCorner(const BoxOptions& options, int corner)
{
    // The bit arrives as its masked value (1, 2 or 4), so only zero or non-zero counts: corner 5
    // lies at +x, -y, +z.
    auto coordinate = [&](float centre, int bit) { return centre + (bit != 0 ? options.halfSize : -options.halfSize); };
    return {coordinate(options.centre.x, corner & 1), coordinate(options.centre.y, corner & 2),
            coordinate(options.centre.z, corner & 4)};
}

// Appends a triangle wound so that its normal has a positive component
// along `outward`.
int AddOutwardTriangle(ModelMesh& mesh, int a, int b, int c, const Vec3d& outward)
{
    Vec3d normal = Cross(Vec3d(mesh.vertices[b]) - Vec3d(mesh.vertices[a]),
                         Vec3d(mesh.vertices[c]) - Vec3d(mesh.vertices[a]));
    // Swapping the end corners reverses the normal. On the -x side, corners 0, 2, 6 give a normal
    // along +x, so the triangle is stored as 6, 2, 0.
    return Dot(normal, outward) >= 0.0 ? AddTriangle(mesh, a, b, c) : AddTriangle(mesh, c, b, a);
}

}  // namespace

bool ScrambleFlips(int t)
{
    // Unsigned arithmetic wraps modulo 2^32, so the choice depends on t alone and repeats on every
    // run: 0 and 1 stay, 2 is flipped.
    std::uint32_t h = static_cast<std::uint32_t>(t) * 2654435761u;
    return ((h >> 15) & 1u) != 0;
}

int AddVertex(ModelMesh& mesh, const Vector3& position)
{
    mesh.vertices[mesh.vertexCount] = position;
    return mesh.vertexCount++;
}

int AddTriangle(ModelMesh& mesh, int a, int b, int c)
{
    int t = mesh.triangleCount++;
    std::int32_t* f = mesh.faces + 4 * t;
    f[0] = 3;
    f[1] = a;
    f[2] = b;
    f[3] = c;
    // Ends the list after this triangle; the next call overwrites this 0 with its own leading 3.
    // The array therefore needs one entry beyond the four per triangle.
    f[4] = 0;
    return t;
}

int AddLooseTriangle(ModelMesh& mesh, const Vector3& a, const Vector3& b, const Vector3& c)
{
    int ia = AddVertex(mesh, a);
    int ib = AddVertex(mesh, b);
    int ic = AddVertex(mesh, c);
    return AddTriangle(mesh, ia, ib, ic);
}

BoxIndices AddBox(ModelMesh& mesh, const BoxOptions& options)
{
    BoxIndices box;
    box.firstTriangle = mesh.triangleCount;
    if (options.sharedVertices) {
        for (int k = 0; k < 8; ++k)
            box.corners[k] = k == options.reuseCorner ? options.reuseVertex : AddVertex(mesh, BoxCorner(options, k));
    }
    for (const BoxSide& side : kBoxSides) {
        const int quad[2][3] = {{side.corners[0], side.corners[1], side.corners[2]},
                                {side.corners[0], side.corners[2], side.corners[3]}};
        // Without sharing, even the two triangles of one side get separate vertices, so the box
        // uses 36 and no edge is shared by index.
        for (const auto& tri : quad) {
            int v[3];
            for (int k = 0; k < 3; ++k)
                v[k] = options.sharedVertices ? box.corners[tri[k]] : AddVertex(mesh, BoxCorner(options, tri[k]));
            AddOutwardTriangle(mesh, v[0], v[1], v[2], side.outward);
        }
    }
    if (options.scrambleWinding) {
        for (int i = 0; i < 12; ++i) {
            // The choice uses the index within the box, so a box is scrambled alike wherever it
            // starts in the mesh.
            if (ScrambleFlips(i))
                mesh.FlipTriangle(box.firstTriangle + i);
        }
    }
    return box;
}

std::unique_ptr<ModelMesh> MakeBox(const BoxOptions& options)
{
    auto mesh = std::make_unique<ModelMesh>();
    AddBox(*mesh, options);
    return mesh;
}

std::unique_ptr<ModelMesh> MakeCornerTouchingBoxes()
{
    auto mesh = std::make_unique<ModelMesh>();
    BoxIndices first = AddBox(*mesh, {});
    BoxOptions second;
    second.centre = {2.0f, 2.0f, 2.0f};
    // Corner 0 of the second box is at 2 - 1 = 1 on each axis, exactly where corner 7 of the first
    // lies, so reusing that vertex moves nothing.
    second.reuseCorner = 0;
    second.reuseVertex = first.corners[7];
    AddBox(*mesh, second);
    return mesh;
}

std::unique_ptr<ModelMesh> MakeClosedSphere(bool scrambleWinding)
{
    constexpr int kSlices = 32;
    constexpr int kStacks = 33;
    constexpr double kRadius = 10.0;
    constexpr double kPi = 3.14159265358979323846;
    auto mesh = std::make_unique<ModelMesh>();
    ModelMesh& m = *mesh;

    int north = AddVertex(m, {0.0f, 0.0f, static_cast<float>(kRadius)});
    // Relies on the north pole being vertex 0 and the rings following in order. The modulo closes
    // each ring: slice 32 of ring 2 is vertex 33 again, the same as slice 0.
    auto ringVertex = [](int ring, int slice) { return 1 + (ring - 1) * kSlices + slice % kSlices; };
    for (int ring = 1; ring < kStacks; ++ring) {
        double polar = kPi * ring / kStacks;
        for (int slice = 0; slice < kSlices; ++slice) {
            double azimuth = 2.0 * kPi * slice / kSlices;
            AddVertex(m, Vec3d(kRadius * std::sin(polar) * std::cos(azimuth),
                               kRadius * std::sin(polar) * std::sin(azimuth), kRadius * std::cos(polar))
                             .ToFloat());
        }
    }
    int south = AddVertex(m, {0.0f, 0.0f, static_cast<float>(-kRadius)});

    auto addOutward = [&](int a, int b, int c) {
        // The sphere is centred on the origin, so the centroid itself serves as the outward
        // direction.
        Vec3d centroid = (Vec3d(m.vertices[a]) + Vec3d(m.vertices[b]) + Vec3d(m.vertices[c])) * (1.0 / 3.0);
        AddOutwardTriangle(m, a, b, c, centroid);
    };
    for (int slice = 0; slice < kSlices; ++slice)
        addOutward(north, ringVertex(1, slice), ringVertex(1, slice + 1));
    // The 31 bands between the 32 rings give 31 * 32 * 2 = 1984 triangles; the two polar caps add
    // 32 each.
    for (int ring = 1; ring + 1 < kStacks; ++ring) {
        for (int slice = 0; slice < kSlices; ++slice) {
            int a = ringVertex(ring, slice);
            int b = ringVertex(ring, slice + 1);
            int c = ringVertex(ring + 1, slice + 1);
            int d = ringVertex(ring + 1, slice);
            addOutward(a, b, c);
            addOutward(a, c, d);
        }
    }
    for (int slice = 0; slice < kSlices; ++slice)
        addOutward(south, ringVertex(kStacks - 1, slice + 1), ringVertex(kStacks - 1, slice));

    if (scrambleWinding) {
        for (int t = 0; t < m.triangleCount; ++t) {
            if (ScrambleFlips(t))
                m.FlipTriangle(t);
        }
    }
    return mesh;
}

std::unique_ptr<ModelMesh> MakeUnreachableMesh(bool onALine)
{
    const float inf = std::numeric_limits<float>::infinity();
    auto mesh = std::make_unique<ModelMesh>();
    // On the line any three vertices span no area; otherwise x is infinite at every third vertex,
    // starting with vertex 0.
    for (int v = 0; v < MaxMeshVertices; ++v)
        AddVertex(*mesh, onALine ? Vector3{float(v), 2.0f * v, 0.5f} : Vector3{v % 3 ? 1.0f : inf, float(v), 2.0f});
    // The modulo keeps corners within the filled vertices: with 2048 of them, triangle 300 is
    // (300, 53, 1854).
    for (int t = 0; t < MaxMeshTriangles; ++t)
        AddTriangle(*mesh, t, (7 * t + 1) % MaxMeshVertices, (13 * t + 2) % MaxMeshVertices);
    return mesh;
}

Vec3d TriangleNormal(const ModelMesh& mesh, int t)
{
    const std::int32_t* f = mesh.faces + 4 * t;
    Vec3d a(mesh.vertices[f[1]]), b(mesh.vertices[f[2]]), c(mesh.vertices[f[3]]);
    return Cross(b - a, c - a);
}

Vec3d TriangleCentroid(const ModelMesh& mesh, int t)
{
    const std::int32_t* f = mesh.faces + 4 * t;
    return (Vec3d(mesh.vertices[f[1]]) + Vec3d(mesh.vertices[f[2]]) + Vec3d(mesh.vertices[f[3]])) * (1.0 / 3.0);
}

bool IsClosed(const ModelMesh& mesh)
{
    std::map<std::pair<int, int>, int> uses;
    for (int t = 0; t < mesh.triangleCount; ++t) {
        const std::int32_t* f = mesh.faces + 4 * t;
        for (int k = 0; k < 3; ++k) {
            int p = f[1 + k];
            int q = f[1 + (k + 1) % 3];
            // Ordering the ends makes the key ignore direction, so 2 to 5 and 5 to 2 count as one
            // edge and scrambled winding does not affect the answer.
            ++uses[{std::min(p, q), std::max(p, q)}];
        }
    }
    for (const auto& [edge, count] : uses) {
        if (count != 2)
            return false;
    }
    // A mesh without triangles passes the loop untested, yet is not reported as closed.
    return !uses.empty();
}

std::vector<int> Members(const BitSet& set)
{
    std::vector<int> members;
    // Each search restarts one past the member just found, so none is listed twice; a negative
    // answer ends the loop.
    for (int i = set.FindSetRun(0, 1); i >= 0; i = set.FindSetRun(i + 1, 1))
        members.push_back(i);
    return members;
}

TriangleSet AllTriangles(const ModelMesh& mesh)
{
    TriangleSet all;
    all.SetRange(0, mesh.triangleCount);
    return all;
}

}  // namespace meshfixtures
