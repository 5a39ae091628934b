// Forward kinematics of BVH skeletons.

#include "mocap/BvhMotion.h"

#include <cmath>
#include <numbers>

namespace {

// Joint placement for one frame's values, or the rest pose when `values` is
// null.
void Place(const BvhFile& bvh, const double* values, BvhSkeletonPose& pose)
{
    const std::size_t count = bvh.joints.size();
    pose.positions.resize(count);
    pose.rotations.resize(count);
    // One pass is enough because parents come before their children, so a parent's placement is
    // final by the time a joint reads it.
    for (std::size_t j = 0; j < count; ++j) {
        const BvhJoint& joint = bvh.joints[j];
        Vec3d translation = joint.offset;
        C3dMatrix rotation;
        if (values) {
            for (int k = 0; k < joint.channelCount; ++k) {
                const double value = values[joint.firstChannel + k];
                switch (joint.channels[k]) {
                case BvhChannel::Xposition: translation.x += value; break;
                case BvhChannel::Yposition: translation.y += value; break;
                case BvhChannel::Zposition: translation.z += value; break;
                // Each turn multiplies on the right: Zrotation then Xrotation gives Z * X, so the
                // X turn acts on a vector first.
                default: rotation = rotation * BvhAxisRotation(joint.channels[k], value); break;
                }
            }
        }
        if (joint.parent < 0) {
            pose.positions[j] = translation;
            pose.rotations[j] = rotation;
        } else {
            const C3dMatrix& parentRotation = pose.rotations[joint.parent];
            pose.positions[j] = pose.positions[joint.parent] + parentRotation * translation;
            pose.rotations[j] = parentRotation * rotation;
        }
    }
}

}  // namespace

// Writes just the four entries of the turning plane and relies on a default C3dMatrix being the
// identity for the rest. Zrotation by 90 degrees has c = 0 and s = 1 and takes (1, 0, 0) to (0, 1,
// 0).
C3dMatrix BvhAxisRotation(BvhChannel channel, double degrees)
{
    const double radians = degrees * (std::numbers::pi / 180.0);
    const double c = std::cos(radians), s = std::sin(radians);
    C3dMatrix r;
    switch (channel) {
    case BvhChannel::Xrotation:
        r.m[1][1] = c; r.m[1][2] = -s;
        r.m[2][1] = s; r.m[2][2] = c;
        break;
    case BvhChannel::Yrotation:
        r.m[0][0] = c; r.m[0][2] = s;
        r.m[2][0] = -s; r.m[2][2] = c;
        break;
    case BvhChannel::Zrotation:
        r.m[0][0] = c; r.m[0][1] = -s;
        r.m[1][0] = s; r.m[1][1] = c;
        break;
    default:
        break;
    }
    return r;
}

void BvhRestPose(const BvhFile& bvh, BvhSkeletonPose& pose)
{
    Place(bvh, nullptr, pose);
}

bool BvhFramePose(const BvhFile& bvh, int f, BvhSkeletonPose& pose)
{
    // Frame does no range check of its own, so this one must come before the pointer is formed.
    if (f < 0 || f >= bvh.frameCount)
        return false;
    Place(bvh, bvh.Frame(f), pose);
    return true;
}

C3dMatrix PoseFromBvh(const C3dMatrix& rotation)
{
    // Row i of the result reads row map[i] of the file's matrix, column k its
    // column map[k]: pose axis x is the file's z, y its x, z its y.
    static constexpr int map[3] = {2, 0, 1};
    // Rows and columns are permuted alike, so turning a converted vector by the converted matrix
    // equals converting the turned vector. A turn about the file's y, its up axis, comes out as
    // the same turn about pose z.
    C3dMatrix out;
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k)
            out.m[i][k] = rotation.m[map[i]][map[k]];
    return out;
}
