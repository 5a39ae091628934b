#pragma once
// Fitting the skeleton into a character mesh: how to turn the model so that
// it stands upright along +z facing the front view (-x of the scene), and
// where each of the 38 joints goes inside the turned model.
//
// The major joints come from the geometry (legs, crotch, trunk, neck, head,
// arms traced from the trunk to the hands); knees and elbows sit where the
// limb bends, or at the skeleton's own proportion along a straight limb;
// the minor joints (tips of hands and feet, grips, bow, staff, stored
// items, armour) follow from the major ones and the skeleton's default
// offsets, scaled to the body.

#include <array>
#include <string>
#include <vector>

#include "kit/Vector3.h"
#include "rigging/AxisTurn.h"
#include "rigging/TriangleSoup.h"
#include "skeleton/SkeletonTables.h"

struct SkeletonFit {
    bool fitted = false;
    std::string reason;  // why no skeleton could be fitted
    // What to do to the model first: scene axes, about the scene origin.
    AxisTurn turn;
    // Scene positions of the joints inside the turned model.
    std::array<Vec3d, kJointCount> joints{};
    // Landmarks the geometry did not show, taken from proportions.
    std::vector<std::string> estimated;
    double height = 0;  // from the soles to the top of the head
};

// Fits the skeleton into a mesh given in scene axes. `determinant` +1 turns
// the model by rotations alone; -1 mirrors it as well (left and right
// exchanged), for a model whose own left would otherwise land on the
// skeleton's right.
SkeletonFit FitSkeleton(const TriangleSoup& scene, int determinant);
