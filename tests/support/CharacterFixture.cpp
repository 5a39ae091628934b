/*
 * Builds a closed test mesh around a skeleton's bones. BuildCharacter reads the joint positions,
 * ranks the bones by length and has AddTube lay one tube per bone, noting where each tube's
 * triangles start. Vertices and faces are appended at the mesh's running counts, so the order of
 * calls fixes the numbering.
 */
#include "CharacterFixture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace characterfixture {

namespace {

constexpr double kPi = 3.14159265358979323846;

int AddVertex(ModelMesh& mesh, const Vec3d& position)
{
    mesh.vertices[mesh.vertexCount] = position.ToFloat();
    mesh.usedVertices.SetRange(mesh.vertexCount, 1);
    return mesh.vertexCount++;
}

// Appends (a, b, c) or (c, b, a), whichever has its normal along `outward`.
void AddOutward(ModelMesh& mesh, int a, int b, int c, const Vec3d& outward)
{
    Vec3d pa(mesh.vertices[a]), pb(mesh.vertices[b]), pc(mesh.vertices[c]);
    // A negative product means the normal points inward, and swapping two corners reverses the
    // winding.
    if (Dot(Cross(pb - pa, pc - pa), outward) < 0.0)
        std::swap(a, c);
    // A triangle takes four words, but five are written: the last 0 ends the list and is
    // overwritten by the corner count of the next triangle.
    std::int32_t* f = mesh.faces + 4 * mesh.triangleCount++;
    f[0] = 3;
    f[1] = a;
    f[2] = b;
    f[3] = c;
    f[4] = 0;
}

}  // namespace

int AddTube(ModelMesh& mesh, const Vec3d& from, const Vec3d& to, double radius, int sides, int segments)
{
    const int first = mesh.triangleCount;
    const Vec3d axis = Normalize(to - from);
    // The helper must not be nearly parallel to the axis, or the cross product would shrink
    // towards zero; a mostly x-directed tube therefore takes y.
    const Vec3d helper = std::abs(axis.x) < 0.9 ? Vec3d(1, 0, 0) : Vec3d(0, 1, 0);
    const Vec3d e1 = Normalize(Cross(axis, helper));
    const Vec3d e2 = Cross(axis, e1);

    std::vector<int> ring((segments + 1) * sides);
    std::vector<Vec3d> radial(sides);
    for (int j = 0; j < sides; ++j) {
        double angle = 2.0 * kPi * j / sides;
        radial[j] = e1 * std::cos(angle) + e2 * std::sin(angle);
    }
    for (int i = 0; i <= segments; ++i) {
        Vec3d centre = from + (to - from) * (double(i) / segments);
        for (int j = 0; j < sides; ++j)
            ring[i * sides + j] = AddVertex(mesh, centre + radial[j] * radius);
    }
    for (int i = 0; i < segments; ++i) {
        for (int j = 0; j < sides; ++j) {
            int k = (j + 1) % sides;
            // The sum of both radials points through the middle of the side, so one direction
            // serves both of its triangles.
            Vec3d outward = radial[j] + radial[k];
            int a = ring[i * sides + j], b = ring[i * sides + k];
            int c = ring[(i + 1) * sides + k], d = ring[(i + 1) * sides + j];
            AddOutward(mesh, a, b, c, outward);
            AddOutward(mesh, a, c, d, outward);
        }
    }
    const int start = AddVertex(mesh, from);
    const int end = AddVertex(mesh, to);
    for (int j = 0; j < sides; ++j) {
        int k = (j + 1) % sides;
        AddOutward(mesh, start, ring[j], ring[k], -axis);
        AddOutward(mesh, end, ring[segments * sides + j], ring[segments * sides + k], axis);
    }
    return first;
}

BoneTubes BuildCharacter(SkeletonModel& model, const C3dFrame* scene)
{
    ModelMesh& mesh = model.importedModel.mesh;
    mesh.Reset();
    Vec3d joints[kJointCount];
    for (int j = 0; j < kJointCount; ++j)
        joints[j] = model.joints[j].Shape()->GetPosition(scene);

    double lengths[kBoneCount];
    for (int b = 0; b < kBoneCount; ++b)
        lengths[b] = Length(joints[BoneJointTable[b][1]] - joints[BoneJointTable[b][0]]);
    std::array<int, kBoneCount> order{};
    for (int b = 0; b < kBoneCount; ++b)
        order[b] = b;
    std::stable_sort(order.begin(), order.end(), [&](int x, int y) { return lengths[x] > lengths[y]; });
    int segments[kBoneCount];
    // The segments decide the triangle total: 16 * (17 * 4 + 20 * 3) = 16 * 128 = 2048.
    for (int rank = 0; rank < kBoneCount; ++rank)
        segments[order[rank]] = rank < 17 ? 3 : 2;

    BoneTubes tubes;
    for (int b = 0; b < kBoneCount; ++b) {
        // A bone 5 long gets radius 1; one of 14.62 would get 2.92 and is held to 2.
        double radius = std::clamp(0.2 * lengths[b], 0.4, 2.0);
        tubes.first[b] = AddTube(mesh, joints[BoneJointTable[b][0]], joints[BoneJointTable[b][1]], radius, 8,
                                 segments[b]);
    }
    // Closes the last tube's range, so first[b + 1] is valid for bone 36 too.
    tubes.first[kBoneCount] = mesh.triangleCount;
    return tubes;
}

}  // namespace characterfixture
