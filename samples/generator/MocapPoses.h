#pragma once
// The sample animation: a walk cycle (walk1 .. walk32, two steps, the root
// moving forward) followed by an idle (idle1 .. idle16, breathing with the
// arms at rest).
//
// Each pose is made by turning joints of the rest skeleton (every turn carries
// the joints and bones below it), placing the skeleton's joints and bones
// there and capturing the pose, so the angles are the skeleton's own.

#include <string>
#include <vector>

#include "RestSkeleton.h"

// The records in file order. False, with `error` saying which, when a
// captured pose does not put a joint where it was placed.
bool MakeMocapPoses(RestSkeleton& skeleton, std::vector<PoseRecord>& poses, std::string& error);
