#include "skeleton/PoseAtSize.h"

#include <algorithm>
#include <cmath>

#include "kit/Vector3.h"

namespace {

// Bone lengths this close (relative) are the same lengths: pose files store
// doubles computed from the same proportions, which differ only in rounding.
constexpr double kSameLength = 1e-6;

// The thighs and calves, whose lengths set a character's hip height.
constexpr int kLegBones[] = {1, 2, 5, 6};

double LegLength(const BoneLengths& lengths)
{
    double sum = 0;
    for (int b : kLegBones)
        sum += lengths[b];
    return sum;
}

}  // namespace

BoneLengths PoseBoneLengths(const PoseRecord& pose)
{
    BoneLengths lengths;
    std::copy(DefaultBoneLengths, DefaultBoneLengths + kBoneCount, lengths.begin());
    bool known[kJointCount] = {};
    Vec3d where[kJointCount];
    for (int b = 0; b < kBoneCount; ++b) {
        const int start = BoneJointTable[b][0];
        known[start] = true;
        where[start] = {pose.boneOrigins[b][0], pose.boneOrigins[b][1], pose.boneOrigins[b][2]};
    }
    for (int b = 0; b < kBoneCount; ++b) {
        const int start = BoneJointTable[b][0], end = BoneJointTable[b][1];
        if (known[start] && known[end])
            lengths[b] = Length(where[end] - where[start]);
    }
    return lengths;
}

bool SameBoneLengths(const BoneLengths& own, const BoneLengths& pose)
{
    for (int b = 0; b < kBoneCount; ++b) {
        const double scale = std::max({std::fabs(own[b]), std::fabs(pose[b]), 1e-30});
        // Written so that a NaN on either side counts as a difference.
        if (!(std::fabs(own[b] - pose[b]) <= kSameLength * scale))
            return false;
    }
    return true;
}

double LegRatio(const BoneLengths& own, const BoneLengths& pose)
{
    const double theirs = LegLength(pose), ours = LegLength(own);
    if (!(theirs > 0) || !(ours > 0) || !std::isfinite(ours / theirs))
        return 1.0;
    return ours / theirs;
}

PoseRecord ScaledPose(const PoseRecord& pose, double ratio)
{
    PoseRecord scaled = pose;
    for (auto& origin : scaled.boneOrigins)
        for (double& value : origin)
            value *= ratio;
    return scaled;
}
