// The plain form of Guess Bindings, step by step: the region of a bone is cut
// by planes at its joints, every visibility ray is tested against every
// triangle, every neighbour search goes over all edges of the mesh, and every
// growth turn looks at every pool triangle again.

#include "LiteralBoneGuess.h"

#include <string>
#include <vector>

#include "LiteralRayCast.h"

namespace {

// The separating planes of a bone: a point, a unit normal, and the side of
// the plane on which the bone's midpoint lies.
struct RegionPlane {
    Vec3d point;
    Vec3d normal;
    double side = 0.0;
};

// There is room for this many planes; more are left out.
constexpr std::size_t kPlaneRoom = 20;
// A bone whose end joint starts no active bone reaches this many lengths
// from its start joint.
constexpr double kLoneBoneReach = 1.33;
// Growth looks at this many edge neighbours of a triangle at most.
constexpr std::size_t kNeighboursLookedAt = 5;

void AddPlane(std::vector<RegionPlane>& planes, const Vec3d& point, const Vec3d& normal)
{
    if (planes.size() < kPlaneRoom)
        planes.push_back({point, normal});
}

// The normal of the plane through `joint` that holds the bisector of the
// angle between the bone toward `ownEnd` and the bone toward `otherEnd`.
Vec3d BisectingNormal(const Vec3d& joint, const Vec3d& ownEnd, const Vec3d& otherEnd)
{
    const Vec3d u = Normalize(ownEnd - joint);
    const Vec3d w = Normalize(otherEnd - joint);
    return Normalize(u - w);
}

// The planes that bound bone b's stretch of the body: one at its end joint
// for every active bone starting there (or one a third of its length past
// that joint when there is none), one at its start joint for every active
// bone starting or ending there.
std::vector<RegionPlane> RegionOf(const SkeletonModel& model, int b, int start, int end, const Vec3d* joints)
{
    std::vector<RegionPlane> planes;
    for (int i = 0; i < kBoneCount; ++i) {
        if (i != b && model.bones[i].IsActive() && BoneJointTable[i][0] == end)
            AddPlane(planes, joints[end], BisectingNormal(joints[end], joints[start], joints[BoneJointTable[i][1]]));
    }
    if (planes.empty()) {
        const Vec3d along = joints[end] - joints[start];
        AddPlane(planes, joints[start] + along * kLoneBoneReach, Normalize(along));
    }
    for (int i = 0; i < kBoneCount; ++i) {
        if (i == b || !model.bones[i].IsActive())
            continue;
        const int iStart = BoneJointTable[i][0];
        const int iEnd = BoneJointTable[i][1];
        const int other = iStart == start ? iEnd : iEnd == start ? iStart : -1;
        if (other >= 0)
            AddPlane(planes, joints[start], BisectingNormal(joints[start], joints[end], joints[other]));
    }
    return planes;
}

// The midpoint of edge e. An edge with an end naming no vertex has none.
bool EdgeMidpoint(const ModelMesh& mesh, int e, Vec3d& midpoint)
{
    int g = 0, h = 0;
    if (!mesh.GetEdge(e, g, h))
        return false;
    midpoint = (Vec3d(mesh.vertices[g]) + Vec3d(mesh.vertices[h])) * 0.5;
    return true;
}

// Whether the point lies on the midpoint's side of every plane (or on it).
// A product that is not a number is not "not negative": such a point is out.
bool InRegion(const std::vector<RegionPlane>& planes, const Vec3d& point)
{
    for (const RegionPlane& plane : planes) {
        if (!(Dot(plane.normal, point - plane.point) * plane.side >= 0.0))
            return false;
    }
    return true;
}

// The triangles sharing an edge with t, the first `limit` found: for each
// edge of t in turn, every edge of another triangle joining the same two
// vertices in either direction, in edge order. A triangle sharing two edges
// with t comes twice.
std::vector<int> EdgeNeighbours(const ModelMesh& mesh, int t, std::size_t limit)
{
    std::vector<int> found;
    for (int k = 0; k < 3; ++k) {
        int p = 0, q = 0;
        if (!mesh.GetEdge(3 * t + k, p, q))
            continue;
        for (int e = -1; mesh.FindEdge(e, p, q);) {
            if (e / 3 != t && found.size() < limit)
                found.push_back(e / 3);
        }
    }
    return found;
}

// The bones met while scanning the neighbours in order: for each neighbour
// that is assigned, every bone whose bindings hold it, in bone order.
std::vector<int> OwnersMet(const SkeletonModel& model, const std::vector<int>& neighbours, const TriangleSet& assigned)
{
    std::vector<int> met;
    for (int n : neighbours) {
        if (!assigned.Test(n))
            continue;
        for (int i = 0; i < kBoneCount; ++i) {
            if (model.bones[i].boundTriangles.Test(n))
                met.push_back(i);
        }
    }
    return met;
}

void Status(const SkeletonModel& model, const std::string& text)
{
    if (model.owner != nullptr)
        model.owner->LogLine(text);
}

// Seeding: every active bone in turn takes its initial guess out of the pool,
// and the guess replaces its bindings.
void SeedActiveBones(SkeletonModel& model, TriangleSet& pool)
{
    for (int b = 0; b < kBoneCount; ++b) {
        if (!model.bones[b].IsActive())
            continue;
        TriangleSet seed;
        LiteralInitialBoneGuess(model, seed, pool, b);
        model.bones[b].SetBoundTriangles(seed);
        pool.Subtract(seed);
    }
}

// One growth pass: every active bone not yet finished claims at most one
// triangle, in bone order; a bone with nothing to claim is finished. Answers
// whether any bone claimed.
bool GrowOnePass(SkeletonModel& model, TriangleSet& assigned, TriangleSet& pool, bool (&finished)[kBoneCount])
{
    bool claimed = false;
    for (int b = 0; b < kBoneCount; ++b) {
        if (finished[b] || !model.bones[b].IsActive())
            continue;
        Status(model, "Checking for neighbors of '" + BoneName(b) + "'...");
        const int t = LiteralClaimableTriangle(model, b, assigned, pool);
        finished[b] = t < 0;
        if (finished[b])
            continue;
        model.bones[b].boundTriangles.SetRange(t, 1);
        assigned.SetRange(t, 1);
        pool.ClearRange(t, 1);
        claimed = true;
    }
    return claimed;
}

}  // namespace

bool LiteralInitialBoneGuess(SkeletonModel& model, TriangleSet& out, const TriangleSet& pool, int b)
{
    int start = 0, end = 0;
    if (!BoneJoints(b, start, end))
        return false;
    Vec3d joints[kJointCount];
    for (int j = 0; j < kJointCount; ++j) {
        const C3dImportShape* shape = model.joints[j].Shape();
        if (shape == nullptr)
            return false;
        joints[j] = shape->GetPosition(model.sceneFrame);
    }
    const Vec3d midpoint = (joints[start] + joints[end]) * 0.5;

    std::vector<RegionPlane> planes = RegionOf(model, b, start, end, joints);
    for (RegionPlane& plane : planes)
        plane.side = Dot(plane.normal, midpoint - plane.point);

    // Candidates: the pool triangles with an edge whose midpoint lies in the
    // region.
    const ModelMesh& mesh = model.importedModel.mesh;
    TriangleSet candidates;
    for (int e = 0; e < mesh.EdgeCount(); ++e) {
        Vec3d middle;
        if (EdgeMidpoint(mesh, e, middle) && InRegion(planes, middle) && pool.Test(e / 3))
            candidates.SetRange(e / 3, 1);
    }
    if (candidates.Count() == 0)
        return false;

    const int triangleCount = mesh.SafeTriangleCount();
    std::vector<TrianglePlane> records;
    TriangleSet hasRecord;
    LiteralPlaneRecords(mesh, records, hasRecord);

    // A candidate is taken when, seen from the midpoint, it is the first
    // surface along the ray to its centroid and turns its back to the midpoint.
    TriangleSet taken;
    for (int t = 0; t < triangleCount; ++t) {
        if (!candidates.Test(t) || !hasRecord.Test(t))
            continue;
        const Vec3d centroid(records[t].centroid);
        const Vec3d toward = Normalize(centroid - midpoint);
        const bool first = LiteralNearestHit(records.data(), hasRecord, triangleCount, midpoint, toward, t) == t;
        if (first && Dot(Vec3d(records[t].normal), midpoint - centroid) < 0.0)
            taken.SetRange(t, 1);
    }
    if (taken.Count() == 0)
        return false;
    out = taken;
    return true;
}

int LiteralClaimableTriangle(const SkeletonModel& model, int b, const TriangleSet& assigned, const TriangleSet& pool)
{
    const ModelMesh& mesh = model.importedModel.mesh;
    for (int t = 0; t < MaxMeshTriangles; ++t) {
        if (!pool.Test(t))
            continue;
        // An owner met counts when it differs from the last one counted; t is
        // claimable when exactly one was counted and it is b.
        int counted = 0;
        int lastCounted = kNoBone;
        for (int owner : OwnersMet(model, EdgeNeighbours(mesh, t, kNeighboursLookedAt), assigned)) {
            if (owner != lastCounted) {
                ++counted;
                lastCounted = owner;
            }
        }
        if (counted == 1 && lastCounted == b)
            return t;
    }
    return -1;
}

void LiteralGuessBindings(SkeletonModel& model, const TriangleSet& selection)
{
    TriangleSet pool = selection;
    SeedActiveBones(model, pool);

    // Every bone's bindings count as assigned, the inactive bones' too.
    TriangleSet assigned;
    for (const Bone& bone : model.bones)
        assigned.Union(bone.boundTriangles);

    // Passes repeat while the last one claimed a triangle.
    bool finished[kBoneCount] = {};
    bool claimed = false;
    do {
        claimed = GrowOnePass(model, assigned, pool, finished);
    } while (claimed);
    Status(model, "Ready.");
}
