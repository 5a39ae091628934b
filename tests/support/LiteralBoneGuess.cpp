// Guess Bindings as first written: every neighbour query scans all edges and
// every visibility test casts its ray at every triangle. Kept as the reference
// the fast form must agree with, binding for binding.

#include <memory>
#include <new>

#include "groups/MeshAdjacency.h"
#include "LiteralBoneGuess.h"

#include <cstdio>

namespace {

// A plane separating a bone's stretch of the body from a neighbour's, with
// the side on which the bone's midpoint lies.
struct SeparatingPlane {
    Vec3d point;
    Vec3d normal;
    double side = 0.0;
};

constexpr int kMaxPlanes = 20;
// How far past its end joint the region of a bone that leads nowhere reaches,
// in bone lengths from its start joint.
constexpr double kOpenEndReach = 1.33;
constexpr double kFarAway = 100000.0;
constexpr int kNoTriangle = 2048;
// Growth looks at no more than this many edge neighbours of a triangle.
constexpr int kGrowthNeighbours = 5;

// The plane through joint `at` that halves the angle between the directions
// to `toward` and `away`: its normal points along toward - away.
SeparatingPlane Bisector(const Vec3d& at, const Vec3d& toward, const Vec3d& away)
{
    Vec3d u = Normalize(toward - at);
    Vec3d w = Normalize(away - at);
    return {at, Normalize(u - w)};
}

}  // namespace

bool LiteralInitialBoneGuess(SkeletonModel& model, TriangleSet& out, const TriangleSet& pool, int b)
{
    auto& joints = model.joints;
    auto& bones = model.bones;
    auto& importedModel = model.importedModel;
    int a = 0, e = 0;
    if (!BoneJoints(b, a, e))
        return false;
    Vec3d J[kJointCount];
    for (int j = 0; j < kJointCount; ++j) {
        if (!joints[j].shape)
            return false;
        J[j] = joints[j].shape->GetPosition(model.sceneFrame);
    }
    const Vec3d C = (J[a] + J[e]) * 0.5;

    SeparatingPlane planes[kMaxPlanes];
    int planeCount = 0;
    auto addPlane = [&](const SeparatingPlane& plane) {
        if (planeCount < kMaxPlanes)
            planes[planeCount++] = plane;
    };

    // End joint: one plane for every active bone that starts there.
    for (int i = 0; i < kBoneCount; ++i) {
        if (i != b && bones[i].IsActive() && BoneJointTable[i][0] == e)
            addPlane(Bisector(J[e], J[a], J[BoneJointTable[i][1]]));
    }
    // A bone that leads nowhere reaches a third of its length past its end.
    if (planeCount == 0)
        addPlane({J[a] + (J[e] - J[a]) * kOpenEndReach, Normalize(J[e] - J[a])});
    // Start joint: one plane for every active bone that starts or ends there.
    for (int i = 0; i < kBoneCount; ++i) {
        if (i == b || !bones[i].IsActive())
            continue;
        int other = -1;
        if (BoneJointTable[i][0] == a)
            other = BoneJointTable[i][1];
        else if (BoneJointTable[i][1] == a)
            other = BoneJointTable[i][0];
        if (other >= 0)
            addPlane(Bisector(J[a], J[e], J[other]));
    }
    for (int k = 0; k < planeCount; ++k)
        planes[k].side = Dot(planes[k].normal, C - planes[k].point);

    // Candidates: pool triangles with an edge midpoint inside the region.
    const ModelMesh& mesh = importedModel.mesh;
    TriangleSet candidates;
    for (int edge = 0; edge < mesh.EdgeCount(); ++edge) {
        int g = 0, h = 0;
        if (!mesh.GetEdge(edge, g, h))
            continue;
        const Vec3d m = (Vec3d(mesh.vertices[g]) + Vec3d(mesh.vertices[h])) * 0.5;
        bool inside = true;
        for (int k = 0; k < planeCount && inside; ++k)
            inside = Dot(planes[k].normal, m - planes[k].point) * planes[k].side >= 0.0;
        if (inside && pool.Test(edge / 3))
            candidates.SetRange(edge / 3, 1);
    }
    if (candidates.Count() == 0)
        return false;

    const int triangleCount = mesh.SafeTriangleCount();
    std::unique_ptr<TrianglePlane[]> records(new (std::nothrow) TrianglePlane[triangleCount]);
    if (!records)
        return false;
    TriangleSet usable;
    for (int t = 0; t < triangleCount; ++t) {
        int p = 0, q = 0, r = 0;
        if (mesh.GetTriangle(t, p, q, r)) {
            records[t] = ModelMesh::BuildTrianglePlane(mesh.vertices[p], mesh.vertices[q], mesh.vertices[r]);
            usable.SetRange(t, 1);
        }
    }

    // A candidate is taken when it is the first surface seen from the bone's
    // midpoint in its direction and it turns its back to the midpoint.
    TriangleSet result;
    for (int t = candidates.FindSetRun(0, 1); t >= 0; t = candidates.FindSetRun(t + 1, 1)) {
        if (!usable.Test(t))
            continue;
        const Vec3d centroid(records[t].centroid);
        const Vec3d d = Normalize(centroid - C);
        double nearest = kFarAway;
        int owner = kNoTriangle;
        for (int u = 0; u < triangleCount; ++u) {
            Vec3d hit;
            if (!usable.Test(u) || !ModelMesh::IntersectRay(records[u], C, d, hit))
                continue;
            const double distance = Length(hit - C);
            // The candidate keeps a lead on a tie; any other triangle takes
            // the lead on a tie from the one before it.
            if (owner == t ? distance < nearest : distance <= nearest) {
                owner = u;
                nearest = distance;
            }
        }
        if (owner == t && Dot(Vec3d(records[t].normal), C - centroid) < 0.0)
            result.SetRange(t, 1);
    }
    if (result.Count() == 0)
        return false;
    out = result;
    return true;
}

int LiteralClaimableTriangle(const SkeletonModel& model, int b, const TriangleSet& assigned, const TriangleSet& pool)
{
    auto& bones = model.bones;
    auto& importedModel = model.importedModel;
    const ModelMesh& mesh = importedModel.mesh;
    for (int t = pool.FindSetRun(0, 1); t >= 0; t = pool.FindSetRun(t + 1, 1)) {
        int neighbours[kGrowthNeighbours];
        const int found = Neighbours(mesh, t, neighbours, kGrowthNeighbours);
        int owners = 0;
        int lastOwner = kNoBone;
        for (int n = 0; n < found; ++n) {
            if (!assigned.Test(neighbours[n]))
                continue;
            for (int i = 0; i < kBoneCount; ++i) {
                if (bones[i].boundTriangles.Test(neighbours[n]) && i != lastOwner) {
                    ++owners;
                    lastOwner = i;
                }
            }
        }
        if (owners == 1 && lastOwner == b)
            return t;
    }
    return -1;
}

void LiteralGuessBindings(SkeletonModel& model, const TriangleSet& selection)
{
    auto& bones = model.bones;
    auto Log = [&](const char* format, const char* name = nullptr) {
        if (!model.owner)
            return;
        char text[256];
        std::snprintf(text, sizeof text, format, name);
        model.owner->LogLine(text);
    };
    TriangleSet pool = selection;
    for (int b = 0; b < kBoneCount; ++b) {
        if (!bones[b].IsActive())
            continue;
        TriangleSet guess;
        LiteralInitialBoneGuess(model, guess, pool, b);
        pool.Subtract(guess);
        bones[b].SetBoundTriangles(guess);
    }

    TriangleSet assigned;
    for (const Bone& bone : bones)
        assigned.Union(bone.boundTriangles);

    bool finished[kBoneCount] = {};
    for (bool claimed = true; claimed;) {
        claimed = false;
        for (int b = 0; b < kBoneCount; ++b) {
            if (!bones[b].IsActive() || finished[b])
                continue;
            Log("Checking for neighbors of '%s'...", BoneName(b).c_str());
            const int t = LiteralClaimableTriangle(model, b, assigned, pool);
            if (t < 0) {
                finished[b] = true;
                continue;
            }
            bones[b].boundTriangles.SetRange(t, 1);
            assigned.SetRange(t, 1);
            pool.ClearRange(t, 1);
            claimed = true;
        }
    }
    Log("Ready.");
}
