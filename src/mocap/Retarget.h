#pragma once
// Retargeting a BVH capture onto our skeleton by directions.
//
// A bone of ours whose two joints both have counterparts in the capture
// points where the BVH segment between those counterparts points (in pose
// axes) and keeps its own length. Its up vector is its rest up vector, turned
// first by the smallest rotation that takes its rest direction onto the
// segment's rest direction, then by the rotation of the BVH joint that carries
// the segment's end away from that joint's rest orientation, and made
// perpendicular to the new direction, so limbs do not twist. A bone without a
// counterpart (weapons, bow, armor, stored items) keeps its rest orientation
// relative to its parent bone; the bones that start at the root, relative to
// the root's BVH joint.
//
// The root follows its BVH joint, scaled by the ratio of our hip height to the
// capture's (hip height: the hip joint's drop below the root at rest plus the
// thigh and calf lengths), with the capture's floor (y = 0) on the plane of
// our ankles at rest.
//
// Each frame becomes a PoseRecord through the capture math of the skeleton
// (BoneAnglesFromVectors), with every bone origin at its start joint, so that
// applying the record puts each joint where the retargeting placed it.

#include <string>
#include <vector>

#include "kit/C3dMatrix.h"
#include "mocap/BvhFile.h"
#include "mocap/BvhMotion.h"
#include "mocap/JointMap.h"
#include "skeleton/PoseRecord.h"

enum class RootMotion {
    Follow,   // where the capture's root goes
    Start,    // the same, moved sideways so that the start frame is over the origin
    InPlace,  // over the origin in every frame; only the height follows
};

struct RetargetOptions {
    RootMotion root = RootMotion::Follow;
    int startFrame = 0;  // for RootMotion::Start, 0 .. frameCount - 1
    double scale = 0.0;  // of the root's motion; 0: from the hip heights
};

// Our skeleton at rest in pose axes, as the tool builds it from its tables:
// joint positions, unit bone directions and unit up vectors perpendicular to
// them.
struct RestSkeleton {
    Vec3d joints[kJointCount];
    Vec3d direction[kBoneCount];
    Vec3d up[kBoneCount];
};
const RestSkeleton& OurRestSkeleton();

// One retargeted frame in pose axes.
struct RetargetedPose {
    Vec3d joints[kJointCount];    // positions
    Vec3d direction[kBoneCount];  // unit, as the angles turn +x
    Vec3d up[kBoneCount];         // unit, as the angles turn +y
    Vec3d angles[kBoneCount];     // radians
};

class Retargeter {
public:
    // Checks the map against the file and works out everything that does not
    // change from frame to frame. False with a reason when the map lacks what
    // the root needs or the options do not fit the file. The file must stay
    // alive while frames are retargeted.
    bool Prepare(const BvhFile& bvh, const JointMap& map, const RetargetOptions& options, std::string& error);

    // Frame f (0 .. frameCount - 1) of the prepared file; false outside.
    bool Retarget(int f, RetargetedPose& pose);
    // The same as a record: origins at the start joints, the angles; the name
    // is left empty.
    bool MakeRecord(int f, PoseRecord& record);

    // Bone b takes the direction of the BVH segment between these two joints
    // (indices in the file), or keeps its rest orientation (-1, -1).
    int SegmentStart(int b) const { return segment_[b].start; }
    int SegmentEnd(int b) const { return segment_[b].end; }
    int FollowingBoneCount() const;
    double RootScale() const { return scale_; }

private:
    struct Segment {
        int start = -1;
        int end = -1;
        int carrier = -1;   // the joint whose rotation turns the segment's end
        C3dMatrix align;    // our rest direction onto the segment's rest direction
    };

    bool FindScale(std::string& error);
    Vec3d RootPosition(const BvhSkeletonPose& pose) const;

    const BvhFile* bvh_ = nullptr;
    JointMap map_;
    RetargetOptions options_;
    Segment segment_[kBoneCount];
    C3dMatrix restFrame_[kBoneCount];  // columns: direction, up, direction x up
    BvhSkeletonPose rest_;
    BvhSkeletonPose frame_;
    double scale_ = 1.0;
    double floor_ = 0.0;  // height of our ankles at rest
    Vec3d startOffset_;   // subtracted from the root for RootMotion::Start
};
