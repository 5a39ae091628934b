// Joint positions, bone ends and up vectors in pose axes.

#include <cmath>

#include "skeleton/SkeletonModel.h"

// The angle of (x, y) from the positive x axis, in radians. Each quadrant is handled apart so that
// atan gets a non-negative ratio: (-1, 1) gives 135 degrees and (-1, -1) gives -135. On the y axis
// the downward direction gives 270 degrees, not -90, and (0, 0) gives 90.
double PlaneAngle(double x, double y)
{
    if (x == 0.0)
        return y < 0.0 ? kThreeQuarterTurn : kQuarterTurn;
    if (x > 0.0)
        return y < 0.0 ? -std::atan(-y / x) : std::atan(y / x);
    if (y < 0.0)
        return std::atan(-y / -x) - kHalfTurn;
    return kHalfTurn - std::atan(y / -x);
}

// Limits the angle to one full turn either way, not to a single range of 360 degrees: 450 degrees
// becomes 90, but 350 and -10 stay, and so does exactly 360.
double WrapAngle(double angle)
{
    while (angle > kFullTurn)
        angle -= kFullTurn;
    while (angle < -kFullTurn)
        angle += kFullTurn;
    return angle;
}

C3dMatrix PoseRotation(const Vec3d& angles)
{
    C3dMatrix rx = C3dMatrix::RotationX(DegreesFromRadians(angles.x));
    C3dMatrix ry = C3dMatrix::RotationY(DegreesFromRadians(angles.y));
    C3dMatrix rz = C3dMatrix::RotationZ(DegreesFromRadians(angles.z));
    // A vector is turned about x first, then z, then y. BoneAnglesFromVectors takes the turns off
    // in the reverse order, so the two must change together.
    return (ry * rz) * rx;
}

C3dMatrix PoseRotation(const double angles[3])
{
    return PoseRotation(Vec3d(angles[0], angles[1], angles[2]));
}

namespace {

C3dMatrix UndoY(double ay)
{
    return C3dMatrix::RotationY(DegreesFromRadians(-ay));
}

C3dMatrix UndoZ(double az)
{
    return C3dMatrix::RotationZ(DegreesFromRadians(-az));
}

C3dMatrix UndoX(double ax)
{
    return C3dMatrix::RotationX(DegreesFromRadians(-ax));
}

}  // namespace

// Finds the angles by undoing one turn at a time. Removing ay brings the bone into the xy plane,
// removing az lays it along x, and what is left of the up vector gives the roll ax. Each step
// needs the vectors already turned by the one before. A bone (1, 0, 0) with up (0, 1, 0) gives ay
// 0, az a full turn and ax 0.
BoneAngles BoneAnglesFromVectors(const Vec3d& bone, const Vec3d& up)
{
    BoneAngles angles;
    Vec3d d = bone, u = up;
    angles.ay = WrapAngle(PlaneAngle(d.x, d.z));
    angles.undoY = UndoY(angles.ay);
    d = angles.undoY * d;
    u = angles.undoY * u;
    angles.az = WrapAngle(kFullTurn - PlaneAngle(d.x, d.y));
    angles.undoZ = UndoZ(angles.az);
    d = angles.undoZ * d;
    u = angles.undoZ * u;
    angles.ax = WrapAngle(PlaneAngle(u.z, u.y) - kQuarterTurn);
    angles.undoX = UndoX(angles.ax);
    return angles;
}

// Takes the stored angles without wrapping them and builds the matching undo matrices.
BoneAngles BoneAnglesOfPose(const PoseRecord& pose, int b)
{
    BoneAngles angles;
    angles.ax = pose.boneAngles[b][0];
    angles.ay = pose.boneAngles[b][1];
    angles.az = pose.boneAngles[b][2];
    angles.undoY = UndoY(angles.ay);
    angles.undoZ = UndoZ(angles.az);
    angles.undoX = UndoX(angles.ax);
    return angles;
}

// An unturned bone lies along x with its up vector along y. The end is a position and includes the
// start; the up vector is a direction and does not.
BoneEndResult SkeletonModel::BoneEnd(const Vec3d& start, const Vec3d& angles, double length)
{
    C3dMatrix m = PoseRotation(angles);
    return {(m * Vec3d(length, 0, 0) + start).ToFloat(), (m * Vec3d(0, 1, 0)).ToFloat()};
}

namespace {

Vec3d Origin(const double origin[3])
{
    return {origin[0], origin[1], origin[2]};
}

// Table axes to pose axes.
Vec3d FromTable(const Vector3& offset)
{
    // For example, (1, 2, 3) becomes (-3, 1, 2).
    return {-offset.z, offset.x, offset.y};
}

}  // namespace

Vector3 SkeletonModel::TableJointPosition(int j)
{
    if (j == 0)
        return FromTable(DefaultJointOffsets[0]).ToFloat();
    // Offsets are relative to the parent joint, so the recursion adds them up along the chain to
    // joint 0.
    return (Vec3d(TableJointPosition(JointParents[j])) + FromTable(DefaultJointOffsets[j])).ToFloat();
}

Vector3 SkeletonModel::DefaultJointPosition(int j) const
{
    if (!poseValid)
        return TableJointPosition(j);
    // Joint 0 is the end of no bone, so its place comes from the origin of bone 8.
    if (j == 0)
        return Origin(workPose.boneOrigins[8]).ToFloat();
    int b = JointInboundBone(j);
    // Uses the default length, whereas PoseSkeletonPoints uses the skeleton's own.
    return BoneEnd(Origin(workPose.boneOrigins[b]), Origin(workPose.boneAngles[b]), DefaultBoneLength(b)).end;
}

void SkeletonModel::PoseSkeletonPoints(const PoseRecord& pose, Vector3 joints[kJointCount],
                                       Vector3 ups[kBoneCount]) const
{
    // Every bone ends at a joint of its own (joint b + 1 is bone b's end), so
    // one turn of each bone gives its end joint's position and its up vector,
    // which depends on neither its start nor its length. A joint's position
    // is found once and reused by the bones that start at it.
    bool known[kJointCount] = {};
    joints[0] = Origin(pose.boneOrigins[8]).ToFloat();
    known[0] = true;
    // Places the joint a bone starts from before the bone's end, so the tables need no particular
    // joint order. The recursion stops at joint 0, which is known from the outset. The lambda
    // receives itself as a parameter because it can't name itself.
    auto place = [&](auto& self, int j) -> void {
        if (known[j])
            return;
        const int b = JointInboundBone(j);
        const int start = BoneJointTable[b][0];
        self(self, start);
        const BoneEndResult end = BoneEnd(joints[start], Origin(pose.boneAngles[b]), bones[b].length);
        joints[j] = end.end;
        ups[b] = end.up;
        known[j] = true;
    };
    for (int j = 1; j < kJointCount; ++j)
        place(place, j);
}

Vector3 SkeletonModel::BoneUp(int b) const
{
    if (!poseValid)
        return TableBoneUp(b);
    // The length of 1.0 has no effect on the up vector.
    return BoneEnd(Origin(workPose.boneOrigins[b]), Origin(workPose.boneAngles[b]), 1.0).up;
}

Vector3 SkeletonModel::TableBoneUp(int b)
{
    const Vector3& a = DefaultJointOffsets[BoneJointTable[b][0]];
    const Vector3& c = DefaultJointOffsets[BoneJointTable[b][1]];
    Vec3d d = Vec3d(c) - Vec3d(a);
    Vec3d v = Normalize(Vec3d(d.z, d.x, d.y));
    // A quarter turn about the x axis: (0, 1, 0) becomes (0, 0, 1).
    Vec3d u(v.x, -v.z, v.y);
    return (u + Vec3d(a)).ToFloat();
}
