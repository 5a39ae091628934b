#pragma once
// Retargeting a BVH capture onto our skeleton.
//
// The limbs (thighs, calves, upper and lower arms, hands) copy directions: a
// limb bone whose two joints both have counterparts in the capture points
// where the BVH segment between those counterparts points (in pose axes) and
// keeps its own length. Its up vector is its rest up vector, turned first by
// the smallest rotation that takes its rest direction onto the segment's rest
// direction, then by the rotation of the BVH joint that carries the
// segment's end away from that joint's rest orientation, and made
// perpendicular to the new direction, so limbs do not twist.
//
// The body bones (pelvis, spine, chest, neck and head) are built
// differently from their capture segments: our chest bone runs from the
// upper back steeply up to the shoulder, a capture's from its chest nearly
// sideways. Copying such a segment's direction would fan the shoulders out
// and sink them, so these bones instead turn their rest frame by the
// rotation of the joint that swings the segment's end (for the chest bones
// the collarbone) away from that joint's own rest.
//
// The feet copy their segments' directions, raised by the pitch the
// capture's foot has while it stands flat: a capture's ankle sits above its
// toes where ours is level with them.
//
// A bone without a counterpart (weapons, bow, armor, stored items) keeps its
// rest orientation relative to its parent bone; the bones that start at the
// root, relative to the root's BVH joint.
//
// The capture's rest is its hierarchy with every channel at zero, or a frame
// of the file chosen as the rest (a T-pose frame).
//
// The root follows its BVH joint, scaled by the ratio of our hip height to the
// capture's (hip height: the hip joint's drop below the root at rest plus the
// thigh and calf lengths). Heights are measured from the capture's own floor,
// found from its contacts: the lowest height its ankles hold for a tenth of a
// second over the frames to convert goes to the height of our ankles at rest,
// our floor. Then contacts are kept. A joint of the capture (ankle, toe,
// knee, wrist, fingertip) is on its floor within a unit of ours above the
// lowest it holds, if that lowest is no more than two units above a planted
// ankle; ours then belongs as high above our floor as the capture's is above
// that lowest, scaled. In each frame with a supporting contact the root moves
// up or down to put it there (planted ankles first, the middle of two; else
// toes; else knees); between such frames the change is blended linearly, so
// a jump keeps its flight. That keeps every direction exact. Only where a
// foot or hand is still more than half a unit from its place, or would go
// through the floor, does its limb bend (two-bone reach at the knee or elbow),
// and a foot or hand whose tip would dig into the floor turns up at the ankle
// or wrist; RetargetedPose::bent marks those bones. Knees are kept above the
// floor by the root.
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
    // In place by default: a game moves its characters itself and loops
    // their animations, so a cycle must not carry the model away.
    RootMotion root = RootMotion::InPlace;
    int startFrame = 0;  // for RootMotion::Start, 0 .. frameCount - 1
    double scale = 0.0;  // of the root's motion; 0: from the hip heights
    int restFrame = -1;  // the capture's rest: -1 its hierarchy, else this frame
    // The frames that will be retargeted, in which the floor and the contacts
    // are found: firstFrame, firstFrame + frameStep, ... up to lastFrame (-1:
    // the file's last).
    int firstFrame = 0;
    int lastFrame = -1;
    int frameStep = 1;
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
    bool bent[kBoneCount];        // a limb bone bent away from its segment to keep a foot or hand on the floor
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

    // Bone b follows the BVH segment between these two joints (indices in
    // the file), or keeps its rest orientation (-1, -1).
    int SegmentStart(int b) const { return segment_[b].start; }
    int SegmentEnd(int b) const { return segment_[b].end; }
    // True when bone b follows its segment by turning with the segment's
    // carrier rather than by copying the segment's direction.
    bool TurnsWithCapture(int b) const { return segment_[b].turns; }
    int FollowingBoneCount() const;
    double RootScale() const { return scale_; }
    // Our floor: the height of our ankles at rest.
    double FloorHeight() const { return ourFloor_; }

private:
    struct Segment {
        int start = -1;
        int end = -1;
        int carrier = -1;       // the joint whose rotation turns the segment's end
        bool turns = false;     // turns our rest frame instead of copying the direction
        double raise = 0.0;     // radians a copied direction is turned up by (feet)
        C3dMatrix align;        // our rest direction onto the segment's rest direction
        C3dMatrix carrierRest;  // the carrier's rotation at the capture's rest, inverted
    };

    bool FindScale(std::string& error);
    void FindFloorAndContacts();
    Vec3d RootPosition(const BvhSkeletonPose& pose) const;
    double HeightCorrection(int f) const;
    // The height of our contact joint c when it rests on our floor: its rest
    // height for ankles and toes (ours are not quite level), the floor's for
    // the others.
    double OnOurFloor(int c) const;
    // Where our contact joint c belongs when the capture's is at height
    // `theirs`: as high above its place on our floor as the capture's is
    // above its lowest, scaled.
    double TouchHeight(int c, double theirs) const;
    // True when the capture's contact joint c, at height `theirs`, is on its
    // floor.
    bool OnFloor(int c, double theirs) const;
    // Bends a limb (two-bone reach) so that its end is not below the floor,
    // and lies on it where the capture's does; turns its tip (foot, hand) up
    // where that would go through the floor.
    struct Limb {
        int upper, lower, tip;       // bones: thigh, calf, foot or upper arm, lower arm, open hand
        int tipTwin;                 // the closed hand, which turns with the open one; -1 for a leg
        int endContact, tipContact;  // in kContactJoints: ankle and toes, or wrist and fingertips
    };
    static constexpr Limb kLimbs[] = {
        {1, 2, 3, -1, 0, 2}, {5, 6, 7, -1, 1, 3}, {11, 12, 13, 14, 6, 7}, {17, 18, 19, 20, 8, 9}};
    void KeepLimbOnFloor(const Limb& limb, const Vec3d& top, Vec3d directions[kBoneCount],
                         bool bent[kBoneCount]) const;
    // Places every bone for the capture's pose in frame_, the root at `root`.
    // For a record with the angles and the hands kept on the floor; the
    // floor search needs neither.
    void PlaceBones(const Vec3d& root, RetargetedPose& pose, bool forRecord) const;

    const BvhFile* bvh_ = nullptr;
    JointMap map_;
    RetargetOptions options_;
    Segment segment_[kBoneCount];
    C3dMatrix restFrame_[kBoneCount];  // columns: direction, up, direction x up
    BvhSkeletonPose rest_;
    BvhSkeletonPose frame_;
    double scale_ = 1.0;
    double ourFloor_ = 0.0;  // height of our ankles at rest
    double floor_ = 0.0;     // our root's height for a capture root at height 0
    Vec3d startOffset_;      // subtracted from the root for RootMotion::Start
    int lastFrame_ = 0;
    // The root height change that keeps the contacts, for each prepared
    // frame (firstFrame + k * frameStep).
    std::vector<double> correction_;
    // Ankles, toes and knees (the joints that carry the body), then wrists
    // and fingertips: the joints that may rest on the floor.
    static constexpr int kContactJoints[] = {3, 7, 4, 8, 2, 6, 13, 14, 19, 20};
    static constexpr int kContactCount = 10;
    static constexpr int kSupportCount = 6;
    static constexpr int kFirstKneeContact = 4;
    static constexpr int kFootBones[2] = {3, 7};
    double lowest_[kContactCount] = {};  // the lowest the capture's counterpart gets
    bool touches_[kContactCount] = {};   // that lowest is on the floor
};
