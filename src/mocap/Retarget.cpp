// Retargeting by directions, one frame at a time.

#include "mocap/Retarget.h"

#include <cmath>

#include "mocap/RetargetGeometry.h"
#include "skeleton/SkeletonModel.h"

namespace {

// Root scales outside this range come from a broken skeleton, not a capture.
constexpr double kSmallestScale = 1e-6;
constexpr double kLargestScale = 1e6;


// Thighs, calves, upper and lower arms and hands: bones that point where
// their capture segments point.
bool IsLimb(int bone)
{
    // Prepare lets any bone outside this list turn with its carrier, except the feet, which it
    // excludes by their own test.
    switch (bone) {
    case 1: case 2: case 5: case 6:                 // thighs and calves
    case 11: case 12: case 13: case 14:             // left arm and hand
    case 17: case 18: case 19: case 20: return true;  // right arm and hand
    default: return false;
    }
}

RestSkeleton ComputeRestSkeleton()
{
    // The model's own geometry with no pose recorded: joints from the table
    // offsets, up vectors as the skeleton is first built.
    RestSkeleton rest;
    for (int j = 0; j < kJointCount; ++j)
        rest.joints[j] = SkeletonModel::TableJointPosition(j);
    for (int b = 0; b < kBoneCount; ++b) {
        const Vec3d d = Normalize(rest.joints[BoneJointTable[b][1]] - rest.joints[BoneJointTable[b][0]]);
        rest.direction[b] = d;
        // The bone's up vector must be perpendicular to its direction to form a frame with it.
        // Nothing is left when the table's up vector lies along the bone, and then any
        // perpendicular has to do.
        Vec3d up = PerpendicularPart(SkeletonModel::TableBoneUp(b), d);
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
        // Entry 0 is the root, which no bone leads to, so entry k fills slot k - 1.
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

// Clears bvh_ first and again when the scale fails, so Retarget returns false after a failed call
// instead of using old data. The map and options are copied, the file is kept by pointer. Scale,
// floor and start offset are worked out in that order, as RootPosition reads the first two.
bool Retargeter::Prepare(const BvhFile& bvh, const JointMap& map, const RetargetOptions& options, std::string& error)
{
    bvh_ = nullptr;
    const int jointCount = static_cast<int>(bvh.joints.size());
    // The map may have been resolved against another file, and its indices are used unchecked from
    // here on.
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
    auto isFrame = [&bvh](int f) { return f >= 0 && f < bvh.frameCount; };
    if (options.root == RootMotion::Start && !isFrame(options.startFrame)) {
        error = "the start frame is not a frame of the file";
        return false;
    }
    if (options.restFrame != -1 && !isFrame(options.restFrame)) {
        error = "the rest frame is not a frame of the file";
        return false;
    }
    const int last = options.lastFrame == -1 ? bvh.frameCount - 1 : options.lastFrame;
    // First not after last and a step of at least 1 make the series of frames non-empty and
    // finite. With 100 frames, a lastFrame of -1 has become 99 here.
    if (!isFrame(options.firstFrame) || !isFrame(last) || options.firstFrame > last || options.frameStep < 1) {
        error = "the frames to retarget are not frames of the file";
        return false;
    }
    bvh_ = &bvh;
    map_ = map;
    options_ = options;
    lastFrame_ = last;
    if (options.restFrame >= 0)
        BvhFramePose(bvh, options.restFrame, rest_);
    else
        BvhRestPose(bvh, rest_);

    const RestSkeleton& ours = OurRestSkeleton();
    for (int b = 0; b < kBoneCount; ++b) {
        // Needed for bones without a segment too: PlaceBones hangs children from their parent's
        // rest frame. The segment is reset because an object can be prepared more than once.
        restFrame_[b] = BoneFrame(ours.direction[b], ours.up[b]);
        segment_[b] = Segment();
        const int start = map.source[BoneJointTable[b][0]];
        const int end = map.source[BoneJointTable[b][1]];
        // Two of our joints can share one BVH joint, which leaves no segment to point along. Such
        // a bone is treated like an unmapped one, as is one whose segment is too short at rest to
        // have a direction.
        if (start < 0 || end < 0 || start == end)
            continue;
        const Vec3d restSegment = PoseFromBvh(rest_.positions[end] - rest_.positions[start]);
        if (Length(restSegment) < kShortest)
            continue;
        Segment& segment = segment_[b];
        segment.start = start;
        segment.end = end;
        segment.turns = !IsLimb(b) && b != kFootBones[0] && b != kFootBones[1];
        // The joint that swings the segment's end: a limb's up vector turns
        // with it, a body bone turns with it.
        const int parent = bvh.joints[end].parent;
        segment.carrier = parent >= 0 ? parent : end;
        segment.align = RotationBetween(ours.direction[b], Normalize(restSegment), ours.up[b]);
        // The transpose of a rotation is its inverse, so a frame's carrier rotation times this is
        // the identity when the capture stands in its rest pose.
        segment.carrierRest = rest_.rotations[segment.carrier].Transposed();
    }

    ourFloor_ = 0.5 * (ours.joints[3].z + ours.joints[7].z);
    floor_ = ourFloor_;
    if (!FindScale(error)) {
        bvh_ = nullptr;
        return false;
    }
    FindFloorAndContacts();
    startOffset_ = Vec3d();
    if (options.root == RootMotion::Start) {
        BvhFramePose(bvh, options.startFrame, frame_);
        const Vec3d start = RootPosition(frame_);
        // The height is left at zero so that subtracting the offset moves the model sideways but
        // not off the floor.
        startOffset_ = Vec3d(start.x, start.y, 0.0);
    }
    return true;
}

bool Retargeter::FindScale(std::string& error)
{
    if (options_.scale != 0.0) {
        // Written as a negated range test so that NaN, which fails both comparisons, is refused
        // along with negative and extreme values.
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
        // Heights are y in the capture and z in ours. A hip drop of 5 with thigh and calf of 45
        // gives 95; if ours are 2, 18 and 18, that is 38 and the scale is 0.4. With both legs
        // mapped the two sums double and the ratio stays the same.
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
    // Scaled first, then shifted: a capture root at height 95 with scale 0.4 and floor_ at -3 ends
    // at 35. The contact correction and the root mode are left to the caller.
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
    // Overwrites frame_, which PlaceBones reads, so one Retargeter can't work on two frames at
    // once.
    if (!bvh_ || !BvhFramePose(*bvh_, f, frame_))
        return false;
    Vec3d root = RootPosition(frame_);
    root.z += HeightCorrection(f);
    if (options_.root == RootMotion::Start)
        root -= startOffset_;
    else if (options_.root == RootMotion::InPlace)
        root = Vec3d(0.0, 0.0, root.z);
    PlaceBones(root, pose, true);
    return true;
}

void Retargeter::PlaceBones(const Vec3d& root, RetargetedPose& pose, bool forRecord) const
{
    const RestSkeleton& ours = OurRestSkeleton();
    pose.joints[0] = root;

    // Where each following bone points: along its segment, or its rest
    // direction turned with its carrier. Neither depends on the bones above,
    // so a limb can be bent to the floor before it is placed.
    Vec3d following[kBoneCount];
    C3dMatrix turn[kBoneCount];
    for (int b = 0; b < kBoneCount; ++b) {
        const Segment& segment = segment_[b];
        pose.bent[b] = false;
        if (segment.start < 0)
            continue;
        // How far the carrier has turned from its rest, worked out in BVH axes and then converted
        // to pose axes.
        turn[b] = PoseFromBvh(frame_.rotations[segment.carrier] * segment.carrierRest);
        if (segment.turns) {
            following[b] = turn[b] * ours.direction[b];
        } else {
            const Vec3d along = PoseFromBvh(frame_.positions[segment.end] - frame_.positions[segment.start]);
            // A segment that collapses in this frame leaves its entry at zero, which the second
            // loop takes as a sign to keep the orientation carried from the parent.
            if (Length(along) >= kShortest)
                following[b] = Raised(Normalize(along), segment.raise);
        }
    }

    // Each bone's frame as its angles realise it, for the bones hanging below.
    C3dMatrix realised[kBoneCount];
    const int rootJoint = map_.source[0];
    const C3dMatrix rootTurn = PoseFromBvh(frame_.rotations[rootJoint] * rest_.rotations[rootJoint].Transposed());
    // Parents come first because a bone needs its start joint's position and its parent's realised
    // frame.
    for (int b : HierarchyBoneOrder().bones) {
        const int start = BoneJointTable[b][0], end = BoneJointTable[b][1];
        const int parent = JointInboundBone(start);

        // Done when the limb's upper bone comes up: its start joint is final by then, and the
        // directions of the lower bones haven't been used yet, so they can still be changed.
        if (forRecord)
            for (const Limb& limb : kLimbs)
                if (limb.upper == b)
                    KeepLimbOnFloor(limb, pose.joints[start], following, pose.bent);

        // Rest orientation relative to the parent bone (or the root's joint).
        const C3dMatrix carried = parent == kNoBone
                                      ? rootTurn * restFrame_[b]
                                      : (realised[parent] * restFrame_[parent].Transposed()) * restFrame_[b];
        Vec3d direction = carried * kAxisX;
        Vec3d up = carried * kAxisY;
        const Segment& segment = segment_[b];
        if (segment.turns) {
            direction = following[b];
            up = turn[b] * ours.up[b];
        } else if (Length(following[b]) > 0.0) {
            direction = following[b];
            // The up vector follows the capture's turn, but a bent or raised direction no longer
            // matches that turn, so the part along the bone is removed. If nothing remains, the
            // carried up vector is tried, then any perpendicular.
            up = PerpendicularPart(turn[b] * (segment.align * ours.up[b]), direction);
            if (Length(up) == 0.0)
                up = PerpendicularPart(carried * kAxisY, direction);
            if (Length(up) == 0.0)
                up = AnyPerpendicular(direction);
        }

        const double length = DefaultBoneLengths[b];
        if (forRecord) {
            const BoneAngles found = BoneAnglesFromVectors(direction * length, up);
            const Vec3d angles(found.ax, found.ay, found.az);
            // The frame is rebuilt from the angles rather than taken from direction and up, so the
            // children hang from what the record will reproduce, including any difference the
            // conversion makes.
            realised[b] = PoseRotation(angles);
            pose.angles[b] = angles;
        } else {
            realised[b] = BoneFrame(direction, up);
        }
        pose.direction[b] = realised[b] * kAxisX;
        pose.up[b] = realised[b] * kAxisY;
        // The step uses our own bone length, so the capture's proportions never stretch the
        // skeleton.
        pose.joints[end] = pose.joints[start] + pose.direction[b] * length;
    }
}

bool Retargeter::MakeRecord(int f, PoseRecord& record)
{
    RetargetedPose pose;
    // Nothing is written to the record when the frame can't be retargeted.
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
