// Guessing which triangles belong to which bone: each active bone's seed from
// its own geometry, then growth into the rest one neighbour at a time.
//
// The visibility rays go through a bounding-volume hierarchy, and growth
// keeps, for every pool triangle, which bone (if any) may claim it, updating
// only the triangles next to each claim: the same bindings as testing every
// ray against every triangle and every pool triangle on every turn.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "groups/MeshAdjacency.h"
#include "mesh/TriangleRayCaster.h"
#include "platform/ParallelFor.h"
#include "skeleton/SkeletonModel.h"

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

// The imported mesh's triangle records and the ray caster over them, built once
// for all the bones of a guess.
struct SkeletonModel::GuessGeometry {
    std::vector<TrianglePlane> records;
    TriangleSet usable;
    std::unique_ptr<TriangleRayCaster> caster;

    explicit GuessGeometry(const ModelMesh& mesh) : records(mesh.SafeTriangleCount())
    {
        for (int t = 0; t < mesh.SafeTriangleCount(); ++t) {
            int p = 0, q = 0, r = 0;
            if (mesh.GetTriangle(t, p, q, r)) {
                records[t] = ModelMesh::BuildTrianglePlane(mesh.vertices[p], mesh.vertices[q], mesh.vertices[r]);
                usable.SetRange(t, 1);
            }
        }
        caster = std::make_unique<TriangleRayCaster>(mesh, records.data(), usable);
    }
};

bool SkeletonModel::InitialBoneGuess(TriangleSet& out, const TriangleSet& pool, int b)
{
    const GuessGeometry geometry(importedModel.mesh);
    return InitialBoneGuess(out, pool, b, geometry);
}

bool SkeletonModel::InitialBoneGuess(TriangleSet& out, const TriangleSet& pool, int b, const GuessGeometry& geometry)
{
    int a = 0, e = 0;
    if (!BoneJoints(b, a, e))
        return false;
    Vec3d J[kJointCount];
    for (int j = 0; j < kJointCount; ++j) {
        if (!joints[j].shape)
            return false;
        J[j] = ScenePosition(joints[j]);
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

    // A candidate is taken when it is the first surface seen from the bone's
    // midpoint in its direction (the candidate keeps a lead on a tie) and it
    // turns its back to the midpoint.
    std::vector<int> list;
    for (int t = candidates.FindSetRun(0, 1); t >= 0; t = candidates.FindSetRun(t + 1, 1))
        if (geometry.usable.Test(t))
            list.push_back(t);
    std::vector<char> taken(list.size(), 0);
    ParallelFor(static_cast<int>(list.size()), [&](int k) {
        const int t = list[k];
        const TrianglePlane& record = geometry.records[t];
        const Vec3d centroid(record.centroid);
        const Vec3d d = Normalize(centroid - C);
        taken[k] = geometry.caster->Nearest(C, d, t, kFarAway) == t && Dot(Vec3d(record.normal), C - centroid) < 0.0;
    });
    TriangleSet result;
    for (std::size_t k = 0; k < list.size(); ++k)
        if (taken[k])
            result.SetRange(list[k], 1);
    if (result.Count() == 0)
        return false;
    out = result;
    return true;
}

namespace {

// The state of the growth passes: for every pool triangle, the bone that may
// claim it (its assigned edge neighbours, the first five, belong to that bone
// alone), kept up to date as triangles are claimed. A claim changes only the
// triangles that have the claimed one among their first neighbours.
class Growth {
public:
    Growth(const ModelMesh& mesh, const Bone (&bones)[kBoneCount], const TriangleSet& pool)
        : table_(mesh, kGrowthNeighbours), pool_(pool), owners_(MaxMeshTriangles, 0), status_(MaxMeshTriangles, -1)
    {
        for (int t = 0; t < MaxMeshTriangles; ++t)
            for (int i = 0; i < kBoneCount; ++i)
                if (bones[i].boundTriangles.Test(t))
                    owners_[t] |= std::uint64_t(1) << i;
        const int count = table_.TriangleCount();
        reverseStart_.assign(count + 1, 0);
        for (int t = 0; t < count; ++t)
            for (int n : table_.Of(t))
                ++reverseStart_[n + 1];
        for (int t = 0; t < count; ++t)
            reverseStart_[t + 1] += reverseStart_[t];
        reverse_.resize(reverseStart_[count]);
        std::vector<int> fill(reverseStart_.begin(), reverseStart_.end() - 1);
        for (int t = 0; t < count; ++t)
            for (int n : table_.Of(t))
                reverse_[fill[n]++] = t;
        for (int t = 0; t < count; ++t)
            Refresh(t);
    }

    // The lowest pool triangle bone b may claim, or -1.
    int Claimable(int b) const { return claimable_[b].FindSetRun(0, 1); }

    void Claim(int t, int b)
    {
        pool_.ClearRange(t, 1);
        owners_[t] |= std::uint64_t(1) << b;
        Refresh(t);
        for (int i = reverseStart_[t]; i < reverseStart_[t + 1]; ++i)
            Refresh(reverse_[i]);
    }

private:
    // Counts the owners of t's assigned neighbours as the plain search does:
    // neighbours in order, bones in index order, a bone counted again only
    // after another one came between.
    int Owner(int t) const
    {
        int owners = 0;
        int lastOwner = kNoBone;
        for (int n : table_.Of(t)) {
            for (std::uint64_t bits = owners_[n]; bits != 0; bits &= bits - 1) {
                int i = __builtin_ctzll(bits);
                if (i != lastOwner) {
                    ++owners;
                    lastOwner = i;
                }
            }
        }
        return owners == 1 ? lastOwner : -1;
    }

    void Refresh(int t)
    {
        int owner = pool_.Test(t) ? Owner(t) : -1;
        if (owner == status_[t])
            return;
        if (status_[t] >= 0)
            claimable_[status_[t]].ClearRange(t, 1);
        if (owner >= 0)
            claimable_[owner].SetRange(t, 1);
        status_[t] = static_cast<std::int8_t>(owner);
    }

    NeighbourTable table_;
    TriangleSet pool_;
    std::vector<std::uint64_t> owners_;  // bones whose bindings hold each triangle
    std::vector<std::int8_t> status_;    // the bone that may claim it, or -1
    TriangleSet claimable_[kBoneCount];
    std::vector<int> reverseStart_;
    std::vector<int> reverse_;  // triangles listing each triangle among their neighbours
};

}  // namespace

int SkeletonModel::ClaimableTriangle(int b, const TriangleSet& assigned, const TriangleSet& pool) const
{
    const ModelMesh& mesh = importedModel.mesh;
    const NeighbourTable table(mesh, kGrowthNeighbours);
    for (int t = pool.FindSetRun(0, 1); t >= 0; t = pool.FindSetRun(t + 1, 1)) {
        if (t >= table.TriangleCount())
            break;
        int owners = 0;
        int lastOwner = kNoBone;
        for (int n : table.Of(t)) {
            if (!assigned.Test(n))
                continue;
            for (int i = 0; i < kBoneCount; ++i) {
                if (bones[i].boundTriangles.Test(n) && i != lastOwner) {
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

void SkeletonModel::GuessBindings(const TriangleSet& selection)
{
    TriangleSet pool = selection;
    const GuessGeometry geometry(importedModel.mesh);
    for (int b = 0; b < kBoneCount; ++b) {
        if (!bones[b].IsActive())
            continue;
        TriangleSet guess;
        InitialBoneGuess(guess, pool, b, geometry);
        pool.Subtract(guess);
        bones[b].SetBoundTriangles(guess);
    }

    Growth growth(importedModel.mesh, bones, pool);
    bool finished[kBoneCount] = {};
    for (bool claimed = true; claimed;) {
        claimed = false;
        for (int b = 0; b < kBoneCount; ++b) {
            if (!bones[b].IsActive() || finished[b])
                continue;
            Log("Checking for neighbors of '%s'...", BoneName(b).c_str());
            const int t = growth.Claimable(b);
            if (t < 0) {
                finished[b] = true;
                continue;
            }
            bones[b].boundTriangles.SetRange(t, 1);
            growth.Claim(t, b);
            claimed = true;
        }
    }
    Log("Ready.");
}
