#pragma once
// The fixed tables of the exporter: skin names, skeleton clusters, reference
// bones and each bone's rest reference points.

#include <array>
#include <vector>

#include "kit/Vector3.h"
#include "skeleton/ReferenceSkeleton.h"

extern const char* const kExportSkinNames[2];

struct SkeletonCluster {
    std::vector<int> vertexBones;  // bones whose part vertices the cluster lists
    int positionBone;              // bone whose reference points place the cluster
};

// The three clusters of the "skeleton" chunk, in order.
const std::array<SkeletonCluster, 3>& SkeletonClusters();

// The bones of the seven references of every frame, in order.
extern const int kReferenceBones[7];

// The rest reference points of every bone (origin, direction and up point in
// the bone's own frame, x along the bone) for the given bone lengths.
ReferenceSkeleton RestReferencePoints(const double lengths[kBoneCount]);
