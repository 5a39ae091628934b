#pragma once
// Three reference points (origin, direction, up) per bone, bones in index
// order, that the exporter fills and writes out.

#include "kit/Vector3.h"
#include "skeleton/SkeletonTables.h"

struct ReferenceSkeleton {
    static constexpr int kPointCount = 3 * kBoneCount;  // 111
    Vector3 points[kPointCount] = {};
};
