// Retargeting by directions, one frame at a time.

#include "mocap/Retarget.h"

#include <cmath>
#include <memory>

#include "skeleton/SkeletonModel.h"

namespace {

// A segment shorter than this has no direction.
constexpr double kShortest = 1e-9;
// Root scales outside this range come from a broken skeleton, not a capture.
constexpr double kSmallestScale = 1e-6;
constexpr double kLargestScale = 1e6;

const Vec3d kAxisX(1, 0, 0), kAxisY(0, 1, 0);

C3dMatrix FromColumns(const Vec3d& x, const Vec3d& y, const Vec3d& z)
{
    C3dMatrix m;
    const Vec3d* columns[3] = {&x, &y, &z};
    for (int k = 0; k < 3; ++k) {
        m.m[0][k] = columns[k]->x;
        m.m[1][k] = columns[k]->y;
        m.m[2][k] = columns[k]->z;
    }
    return m;
}

// The frame of a bone pointing along `direction` with `up` perpendicular.
C3dMatrix BoneFrame(const Vec3d& direction, const Vec3d& up)
{
    return FromColumns(direction, up, Cross(direction, up));
}

// The smallest rotation taking unit vector a onto unit vector b; a half turn
// about `fallbackAxis` (a unit vector perpendicular to a) when they are
// opposite.
C3dMatrix RotationBetween(const Vec3d& a, const Vec3d& b, const Vec3d& fallbackAxis)
{
    const Vec3d v = Cross(a, b);
    const double c = Dot(a, b);
    C3dMatrix r;
    if (c < -1.0 + 1e-12) {
        const Vec3d& n = fallbackAxis;
        const double axis[3] = {n.x, n.y, n.z};
        for (int i = 0; i < 3; ++i)
            for (int k = 0; k < 3; ++k)
                r.m[i][k] = 2.0 * axis[i] * axis[k] - (i == k ? 1.0 : 0.0);
        return r;
    }
    // Rodrigues: I + [v]x + [v]x^2 / (1 + c).
    const double cross[3][3] = {{0, -v.z, v.y}, {v.z, 0, -v.x}, {-v.y, v.x, 0}};
    const double f = 1.0 / (1.0 + c);
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k) {
            double square = 0.0;
            for (int n = 0; n < 3; ++n)
                square += cross[i][n] * cross[n][k];
            r.m[i][k] = (i == k ? 1.0 : 0.0) + cross[i][k] + square * f;
        }
    return r;
}

// Any unit vector perpendicular to unit vector d.
Vec3d AnyPerpendicular(const Vec3d& d)
{
    const Vec3d other = std::fabs(d.x) < 0.9 ? kAxisX : Vec3d(0, 0, 1);
    return Normalize(Cross(d, other));
}

// `up` made perpendicular to unit vector d and unit length; zero when it is
// (nearly) parallel to d.
Vec3d PerpendicularPart(const Vec3d& up, const Vec3d& d)
{
    const Vec3d u = up - d * Dot(up, d);
    return Length(u) < 1e-6 ? Vec3d() : Normalize(u);
}

RestSkeleton ComputeRestSkeleton()
{
    // The model's own geometry with no pose recorded: joints from the table
    // offsets, up vectors as the skeleton is first built.
    auto model = std::make_unique<SkeletonModel>();
    RestSkeleton rest;
    for (int j = 0; j < kJointCount; ++j)
        rest.joints[j] = model->DefaultJointPosition(j);
    for (int b = 0; b < kBoneCount; ++b) {
        const Vec3d d = Normalize(rest.joints[BoneJointTable[b][1]] - rest.joints[BoneJointTable[b][0]]);
        rest.direction[b] = d;
        Vec3d up = PerpendicularPart(model->BoneUp(b), d);
        rest.up[b] = Length(up) > 0.0 ? up : AnyPerpendicular(d);
    }
    return rest;
}

// Bones in the order of their end joints in the hierarchy: every parent bone
// before its children.
struct BoneOrder {
    int bones[kBoneCount];
    BoneOrder()
    {
        for (int k = 1; k < kJointCount; ++k)
            bones[k - 1] = JointInboundBone(JointHierarchy[k].joint);
    }
};

const BoneOrder& HierarchyBoneOrder()
{
    static const BoneOrder order;
    return order;
}

}  // namespace

const RestSkeleton& OurRestSkeleton()
{
    static const RestSkeleton rest = ComputeRestSkeleton();
    return rest;
}

bool Retargeter::Prepare(const BvhFile& bvh, const JointMap& map, const RetargetOptions& options, std::string& error)
{
    bvh_ = nullptr;
    const int jointCount = static_cast<int>(bvh.joints.size());
    for (int j = 0; j < kJointCount; ++j)
        if (map.source[j] < -1 || map.source[j] >= jointCount) {
            error = "the joint map refers to a joint the file does not have";
            return false;
        }
    if (map.source[0] < 0) {
        error = "the joint map gives no counterpart for the hip anchor";
        return false;
    }
    if (bvh.frameCount < 1) {
        error = "the file has no frames";
        return false;
    }
    if (options.root == RootMotion::Start && (options.startFrame < 0 || options.startFrame >= bvh.frameCount)) {
        error = "the start frame is not a frame of the file";
        return false;
    }
    bvh_ = &bvh;
    map_ = map;
    options_ = options;
    BvhRestPose(bvh, rest_);

    const RestSkeleton& ours = OurRestSkeleton();
    for (int b = 0; b < kBoneCount; ++b) {
        restFrame_[b] = BoneFrame(ours.direction[b], ours.up[b]);
        segment_[b] = Segment();
        const int start = map.source[BoneJointTable[b][0]];
        const int end = map.source[BoneJointTable[b][1]];
        if (start < 0 || end < 0 || start == end)
            continue;
        const Vec3d restSegment = PoseFromBvh(rest_.positions[end] - rest_.positions[start]);
        if (Length(restSegment) < kShortest)
            continue;
        segment_[b].start = start;
        segment_[b].end = end;
        const int parent = bvh.joints[end].parent;
        segment_[b].carrier = parent >= 0 ? parent : end;
        segment_[b].align = RotationBetween(ours.direction[b], Normalize(restSegment), ours.up[b]);
    }

    floor_ = 0.5 * (ours.joints[3].z + ours.joints[7].z);
    if (!FindScale(error)) {
        bvh_ = nullptr;
        return false;
    }
    startOffset_ = Vec3d();
    if (options.root == RootMotion::Start) {
        BvhFramePose(bvh, options.startFrame, frame_);
        const Vec3d start = RootPosition(frame_);
        startOffset_ = Vec3d(start.x, start.y, 0.0);
    }
    return true;
}

bool Retargeter::FindScale(std::string& error)
{
    if (options_.scale != 0.0) {
        if (!(options_.scale >= kSmallestScale && options_.scale <= kLargestScale)) {
            error = "the root scale must lie between 0.000001 and 1000000";
            return false;
        }
        scale_ = options_.scale;
        return true;
    }
    const RestSkeleton& ours = OurRestSkeleton();
    static constexpr int kLegs[2][3] = {{1, 2, 3}, {5, 6, 7}};  // hip, knee, ankle
    double theirs = 0.0, mine = 0.0;
    int legs = 0;
    for (const auto& leg : kLegs) {
        const int root = map_.source[0], hip = map_.source[leg[0]], knee = map_.source[leg[1]],
                  ankle = map_.source[leg[2]];
        if (hip < 0 || knee < 0 || ankle < 0)
            continue;
        const std::vector<Vec3d>& p = rest_.positions;
        theirs += (p[root].y - p[hip].y) + Length(p[knee] - p[hip]) + Length(p[ankle] - p[knee]);
        const Vec3d* q = ours.joints;
        mine += (q[0].z - q[leg[0]].z) + Length(q[leg[1]] - q[leg[0]]) + Length(q[leg[2]] - q[leg[1]]);
        ++legs;
    }
    if (legs == 0) {
        error = "no leg of the joint map has counterparts for hip, knee and ankle, so the root's motion cannot "
                "be scaled by hip height; set the root scale explicitly";
        return false;
    }
    if (!(theirs > kShortest)) {
        error = "the capture's hips are not above its ankles at rest, so the root's motion cannot be scaled by "
                "hip height; set the root scale explicitly";
        return false;
    }
    scale_ = mine / theirs;
    if (!(scale_ >= kSmallestScale && scale_ <= kLargestScale)) {
        error = "the capture's hip height gives a root scale out of range; set the root scale explicitly";
        return false;
    }
    return true;
}

Vec3d Retargeter::RootPosition(const BvhSkeletonPose& pose) const
{
    const Vec3d p = PoseFromBvh(pose.positions[map_.source[0]]) * scale_;
    return {p.x, p.y, p.z + floor_};
}

int Retargeter::FollowingBoneCount() const
{
    int count = 0;
    for (const Segment& s : segment_)
        count += s.start >= 0 ? 1 : 0;
    return count;
}

bool Retargeter::Retarget(int f, RetargetedPose& pose)
{
    if (!bvh_ || !BvhFramePose(*bvh_, f, frame_))
        return false;
    const RestSkeleton& ours = OurRestSkeleton();

    Vec3d root = RootPosition(frame_);
    if (options_.root == RootMotion::Start)
        root -= startOffset_;
    else if (options_.root == RootMotion::InPlace)
        root = Vec3d(0.0, 0.0, root.z);
    pose.joints[0] = root;

    // Each bone's frame as its angles realise it, for the bones hanging below.
    C3dMatrix realised[kBoneCount];
    const C3dMatrix rootTurn = PoseFromBvh(frame_.rotations[map_.source[0]]);
    for (int b : HierarchyBoneOrder().bones) {
        const int start = BoneJointTable[b][0], end = BoneJointTable[b][1];
        const int parent = JointInboundBone(start);

        // Rest orientation relative to the parent bone (or the root's joint).
        const C3dMatrix carried = parent == kNoBone
                                      ? rootTurn * restFrame_[b]
                                      : (realised[parent] * restFrame_[parent].Transposed()) * restFrame_[b];
        Vec3d direction = carried * kAxisX;
        Vec3d up = carried * kAxisY;

        const Segment& segment = segment_[b];
        if (segment.start >= 0) {
            const Vec3d along = PoseFromBvh(frame_.positions[segment.end] - frame_.positions[segment.start]);
            if (Length(along) >= kShortest) {
                direction = Normalize(along);
                const C3dMatrix turn = PoseFromBvh(frame_.rotations[segment.carrier]);
                up = PerpendicularPart(turn * (segment.align * ours.up[b]), direction);
                if (Length(up) == 0.0)
                    up = PerpendicularPart(carried * kAxisY, direction);
                if (Length(up) == 0.0)
                    up = AnyPerpendicular(direction);
            }
        }

        const double length = DefaultBoneLengths[b];
        const BoneAngles found = BoneAnglesFromVectors(direction * length, up);
        const Vec3d angles(found.ax, found.ay, found.az);
        realised[b] = PoseRotation(angles);
        pose.angles[b] = angles;
        pose.direction[b] = realised[b] * kAxisX;
        pose.up[b] = realised[b] * kAxisY;
        pose.joints[end] = pose.joints[start] + pose.direction[b] * length;
    }
    return true;
}

bool Retargeter::MakeRecord(int f, PoseRecord& record)
{
    RetargetedPose pose;
    if (!Retarget(f, pose))
        return false;
    for (int b = 0; b < kBoneCount; ++b) {
        const Vec3d& origin = pose.joints[BoneJointTable[b][0]];
        record.boneOrigins[b][0] = origin.x;
        record.boneOrigins[b][1] = origin.y;
        record.boneOrigins[b][2] = origin.z;
        record.boneAngles[b][0] = pose.angles[b].x;
        record.boneAngles[b][1] = pose.angles[b].y;
        record.boneAngles[b][2] = pose.angles[b].z;
    }
    return true;
}
