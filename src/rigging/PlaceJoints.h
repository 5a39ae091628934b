#pragma once
// Puts the skeleton's joints where a fit found them, by the same moves a
// user's drags make: parents first, each joint moved with bones stretching
// (children travel along), each bone re-aimed between its joints. Bone
// lengths, orientations and everything that captures the skeleton (Save
// Bones, Save Pose, Make Poseable, the export) see the skeleton as if it
// had been dragged there, and every joint can still be moved by hand.

#include <array>

#include "kit/Vector3.h"
#include "skeleton/SkeletonModel.h"

// Starts from the skeleton's start pose (the work pose with default
// lengths), so that each bone's twist is the start pose's, carried along
// the shortest turn from its start direction to its fitted one.
void PlaceJoints(SkeletonModel& model, const std::array<Vec3d, kJointCount>& scenePositions);
