#pragma once
// Arms, whatever their pose (stretched out, hanging, bent, raised): the
// hand is the deepest-reaching end of the body on each side, counted along
// paths inside the solid from the trunk's core; the arm is the path back
// from it, kept to the middle of the limb. Sheets (wings, capes, blades)
// are too thin to carry a path, and the legs and the head are closed to it.

#include <array>
#include <vector>

#include "kit/Vector3.h"
#include "rigging/BodyScan.h"

struct ArmPath {
    bool found = false;
    // Cell coordinates, from the tip of the hand to the trunk's core.
    std::vector<Vec3d> points;
};

// Side 0 is the left arm (+y), side 1 the right. The scan reads the core of
// `solid`; the paths run through the core, kept to its middle, and the
// hand's thin end is found in the whole solid.
std::array<ArmPath, 2> TraceArms(const BodyScan& scan, const VoxelSolid& solid);
