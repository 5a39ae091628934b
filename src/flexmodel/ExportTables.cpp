/*
 * Holds the constants the exporter writes out and works out where each bone's three rest points
 * lie for given bone lengths. FlexExporter::WriteFrames computes the rest points once and puts
 * them back before each pose; WriteSkeleton and WriteReferences then pick out the bones listed
 * here.
 */
#include "flexmodel/ExportTables.h"

const char* const kExportSkinNames[2] = {"models/player/elf/!skin.m8", "models/player/elf/!skindmg.m8"};

const std::array<SkeletonCluster, 3>& SkeletonClusters()
{
    static const std::array<SkeletonCluster, 3> clusters = {{
        {{27}, 8},
        {{26, 25, 28, 29, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 30, 31, 32, 33, 34}, 9},
        {{9}, 26},
    }};
    return clusters;
}

const int kReferenceBones[7] = {14, 20, 3, 7, 21, 22, 24};

ReferenceSkeleton RestReferencePoints(const double lengths[kBoneCount])
{
    struct Offsets {
        Vec3d direction, up;
    };
    // The ten bones given here are the seven of kReferenceBones and the clusters' position bones
    // 8, 9 and 26, so a bone newly exported needs a case.
    auto offsetsOf = [](int bone) -> Offsets {
        switch (bone) {
        case 3:
        case 7:
            return {{0, -20, 0}, {0, 0, 20}};
        case 8:
        case 9:
        case 14:
        case 26:
            return {{20, 0, 0}, {0, 0, 20}};
        case 20:
            return {{20, 0, 0}, {0, 0, -20}};
        case 21:
            return {{0, 0, 20}, {0, -20, 0}};
        case 22:
        case 24:
            return {{0, 0, 20}, {0, 20, 0}};
        default:
            return {};
        }
    };
    ReferenceSkeleton rest;
    for (int b = 0; b < kBoneCount; ++b) {
        // Bones 3 and 7 start halfway along: length 10 gives origin (5, 0, 0) and direction point
        // (5, -20, 0).
        double f = (b == 3 || b == 7) ? 0.5 : 1.0;
        Vec3d origin(f * lengths[b], 0, 0);
        Offsets offsets = offsetsOf(b);
        rest.points[3 * b] = origin.ToFloat();
        rest.points[3 * b + 1] = (origin + offsets.direction).ToFloat();
        rest.points[3 * b + 2] = (origin + offsets.up).ToFloat();
    }
    return rest;
}
