/*
 * Builds test characters whose joints are known because the mesh is made from them. Build poses a
 * skeleton by scaling and turning the default offsets between joints, has BuildHumanoid wrap a
 * body around that pose, and copies the result into a ModelMesh beside the joints. BuildAtCapacity
 * starts from one such mesh and adds triangles, then vertices, without moving the surface. Joints
 * are plain indices throughout, so the lists of numbers here must agree with the skeleton tables.
 */
#include "HumanoidFamily.h"

#include <cmath>

#include "HumanoidMesh.h"
#include "RestSkeleton.h"

namespace humanoidfamily {

namespace {

constexpr double kDegree = 3.14159265358979323846 / 180.0;

// Turns v about the x axis (forward) by `degrees`, +y towards +z.
Vec3d TurnAboutX(const Vec3d& v, double degrees)
{
    const double c = std::cos(degrees * kDegree), s = std::sin(degrees * kDegree);
    return {v.x, c * v.y - s * v.z, s * v.y + c * v.z};
}

bool InChain(int j, std::initializer_list<int> chain)
{
    for (int c : chain)
        if (c == j)
            return true;
    return false;
}

}  // namespace

const std::vector<int>& MajorJoints()
{
    static const std::vector<int> joints = {0, 1, 2, 3, 5, 6, 7, 9, 10, 11, 12, 13, 17, 18, 19, 26, 27, 28};
    return joints;
}

Character Build(const Variant& v)
{
    static const RestSkeleton rest;
    // Each joint keeps its default offset from its parent, stretched and
    // turned by the chain it belongs to. Pose axes: x forward, y left, z up.
    std::array<Vec3d, kJointCount> pose{};
    // Each pose is its parent's pose plus an offset, so the hierarchy has to list a parent before
    // its children.
    for (const JointPair& pair : JointHierarchy) {
        const int j = pair.joint;
        if (pair.parent < 0) {
            pose[j] = rest.RestJoint(j);
            continue;
        }
        Vec3d offset = rest.RestJoint(j) - rest.RestJoint(pair.parent);
        const bool left = InChain(j, {2, 3, 12, 13, 14, 15, 16});
        if (InChain(j, {2, 3, 6, 7})) {
            // A left leg points down and its side is +y, so a positive turn swings it outwards:
            // (0, 0, -1) turned by 90 degrees becomes (0, 1, 0). The right leg needs the opposite
            // sign.
            offset = TurnAboutX(offset * v.legs, left ? v.stance : -v.stance);
        } else if (InChain(j, {9, 10, 11, 17, 26})) {
            // A longer trunk, no wider at the shoulders.
            offset.z *= v.trunk;
        } else if (InChain(j, {27, 28})) {
            offset = offset * v.head;
        } else if (InChain(j, {12, 13, 14, 15, 18, 19, 20, 21})) {
            // Signs are opposite to the legs': the left arm points along +y, and a negative turn
            // lowers it towards -z.
            offset = TurnAboutX(offset * v.arms, left ? -v.armDrop : v.armDrop);
        } else if (InChain(j, {16, 22, 23, 24, 25})) {
            // These joints turn with the arm but keep their default length, whatever v.arms is.
            offset = TurnAboutX(offset, left ? -v.armDrop : v.armDrop);
        }
        pose[j] = pose[pair.parent] + offset;
    }

    const ObjMesh obj = BuildHumanoid(pose, HumanoidBuild{v.head, v.skirt});
    Character character;
    character.mesh = std::make_unique<ModelMesh>();
    ModelMesh& mesh = *character.mesh;
    double low = 1e300, high = -1e300;
    for (const Vec3d& p : obj.vertices) {
        mesh.vertices[mesh.vertexCount] = p.ToFloat();
        mesh.usedVertices.SetRange(mesh.vertexCount++, 1);
        low = std::min(low, p.z);
        high = std::max(high, p.z);
    }
    for (const ObjMesh::Group& group : obj.groups) {
        for (const ObjMesh::Face& face : group.faces) {
            std::int32_t* f = mesh.faces + 4 * mesh.triangleCount++;
            f[0] = 3;
            f[1] = face.vertex[0];
            f[2] = face.vertex[1];
            f[3] = face.vertex[2];
        }
    }
    // Only the joints have x negated here; the vertices were stored as BuildHumanoid gave them.
    for (int j = 0; j < kJointCount; ++j)
        character.joints[j] = {-pose[j].x, pose[j].y, pose[j].z};
    character.height = high - low;
    return character;
}

std::unique_ptr<ModelMesh> BuildAtCapacity()
{
    auto mesh = std::make_unique<ModelMesh>(*humanoidfamily::Build({"A-pose", 1, 1, 1, 40}).mesh);
    ModelMesh& m = *mesh;
    auto corner = [&](int t, int k) -> std::int32_t& { return m.faces[4 * t + 1 + k]; };
    // Splitting an edge shared by two triangles adds two, so the loop needs room for both.
    while (m.triangleCount + 2 <= MaxMeshTriangles) {
        // The longest edge, and the triangles on both sides of it.
        int bestT = 0, bestK = 0;
        double longest = -1;
        for (int t = 0; t < m.triangleCount; ++t)
            for (int k = 0; k < 3; ++k) {
                const double l = Length(Vec3d(m.vertices[corner(t, k)]) - Vec3d(m.vertices[corner(t, (k + 1) % 3)]));
                if (l > longest) {
                    longest = l;
                    bestT = t;
                    bestK = k;
                }
            }
        const int a = corner(bestT, bestK), b = corner(bestT, (bestK + 1) % 3);
        const int middle = m.vertexCount++;
        m.vertices[middle] = ((Vec3d(m.vertices[a]) + Vec3d(m.vertices[b])) * 0.5).ToFloat();
        m.usedVertices.SetRange(middle, 1);
        // Taken before any triangle is appended, so the scan covers just those that existed before
        // this split.
        const int count = m.triangleCount;
        for (int t = 0; t < count; ++t)
            for (int k = 0; k < 3; ++k) {
                // The edge is matched in both directions, since neighbouring triangles may run
                // along it in opposite order.
                const int p = corner(t, k), q = corner(t, (k + 1) % 3), r = corner(t, (k + 2) % 3);
                if (!((p == a && q == b) || (p == b && q == a)))
                    continue;
                // Triangle (p, q, r) becomes (p, middle, r) and (middle, q, r). Both keep the
                // original winding, and both sides of the edge share the one new vertex, so no
                // crack opens.
                corner(t, (k + 1) % 3) = middle;  // (p, middle, r)
                std::int32_t* f = m.faces + 4 * m.triangleCount++;
                f[0] = 3;
                f[1] = middle;
                f[2] = q;
                f[3] = r;
                break;
            }
    }
    // Each turn gives a triangle's first corner a copy of its vertex at the same position, which
    // raises the vertex count and leaves the shape alone. It ends when the vertices are full or
    // the triangles run out.
    for (int t = 0; m.vertexCount < MaxMeshVertices && t < m.triangleCount; ++t) {
        const int v = m.vertexCount++;
        m.vertices[v] = m.vertices[corner(t, 0)];
        m.usedVertices.SetRange(v, 1);
        corner(t, 0) = v;
    }
    return mesh;
}

}  // namespace humanoidfamily
