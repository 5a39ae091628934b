#pragma once
// Forward kinematics of a BVH skeleton, and the change from the file's axes
// to pose axes.
//
// A BVH joint's rotation is the product of its rotation channels in the order
// its CHANNELS line lists them (ordinary right-handed rotations, vectors as
// columns); its position channels add to its offset. World placement:
//   position(j) = position(parent) + rotation(parent) * (offset + translation)
//   rotation(j) = rotation(parent) * rotation channels of j
// With every channel at zero the skeleton stands in its rest pose.

#include <vector>

#include "kit/C3dMatrix.h"
#include "mocap/BvhFile.h"

// Where every joint of the file is in one frame, in the file's axes. An End
// Site carries the rotation of its joint.
struct BvhSkeletonPose {
    std::vector<Vec3d> positions;
    std::vector<C3dMatrix> rotations;  // joint frame to world
};

// The right-handed rotation about one axis of a rotation channel.
C3dMatrix BvhAxisRotation(BvhChannel channel, double degrees);

// Every channel at zero.
void BvhRestPose(const BvhFile& bvh, BvhSkeletonPose& pose);
// Frame f, 0 .. frameCount - 1; false (pose untouched) outside that range.
bool BvhFramePose(const BvhFile& bvh, int f, BvhSkeletonPose& pose);

// BVH files are y-up; their characters face +z with their left on +x. In
// pose axes ours face +x with the left on +y and up +z: (x, y, z) becomes
// (z, x, y). A proper rotation, so handedness and turning sense are kept.
constexpr Vec3d PoseFromBvh(const Vec3d& v)
{
    return {v.z, v.x, v.y};
}
// A rotation of the file's axes expressed in pose axes.
C3dMatrix PoseFromBvh(const C3dMatrix& rotation);
