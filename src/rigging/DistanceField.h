#pragma once
// How deep inside a voxel solid each voxel lies: the squared distance, in
// voxels, from its centre to the centre of the nearest voxel outside the
// solid (0 outside). Thin sheets (wings, capes, blades) stay at 1 or 2; the
// middle of a limb or the torso goes deeper.

#include <cstdint>
#include <vector>

#include "rigging/VoxelSolid.h"

std::vector<std::int32_t> SquaredDepths(const VoxelSolid& grid);
