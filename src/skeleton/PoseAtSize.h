#pragma once
// The poses of a pose file performed by a skeleton of another size. A pose
// gives the bones their angles and the root its place; the bones keep the
// skeleton's own lengths, and the root's place (its height and its travel)
// is scaled by the ratio of the skeleton's legs to the pose's legs, so that
// a character of any size stands on its feet, walks as tall as it is and
// covers ground in proportion. A pose whose bones already have the
// skeleton's lengths is performed exactly as it stands.

#include <array>

#include "skeleton/PoseRecord.h"
#include "skeleton/SkeletonTables.h"

using BoneLengths = std::array<double, kBoneCount>;

// The bone lengths a pose's origins imply; bones whose end joint starts no
// bone (the tips) keep their default lengths.
BoneLengths PoseBoneLengths(const PoseRecord& pose);

// Whether every bone of `pose` has the length it has in `own`, to rounding:
// the pose is then performed as it stands.
bool SameBoneLengths(const BoneLengths& own, const BoneLengths& pose);

// The skeleton's legs (thighs and calves) over the pose's; 1 when the pose
// has no legs to compare with.
double LegRatio(const BoneLengths& own, const BoneLengths& pose);

// The pose with every origin scaled by `ratio` about the pose axes' origin;
// the angles and the name stay.
PoseRecord ScaledPose(const PoseRecord& pose, double ratio);
