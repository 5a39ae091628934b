// libFuzzer target: the BVH reader on arbitrary bytes and, for every file it
// accepts, the joint map (a built-in one when the names fit, else joints
// paired by index) and the retargeting of the first frames, whose records
// must hold finite numbers. The same bytes are also read as a joint-map text.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "mocap/BvhFile.h"
#include "mocap/JointMap.h"
#include "mocap/Retarget.h"

namespace {

// Small enough that one input never takes long; the reader's own limits are
// tested apart.
BvhLimits FuzzLimits()
{
    BvhLimits limits;
    limits.maxFrames = 5000;
    limits.maxValues = 1 << 18;
    return limits;
}

void RequireFinite(const PoseRecord& record)
{
    for (int b = 0; b < kBoneCount; ++b)
        for (int k = 0; k < 3; ++k)
            if (!std::isfinite(record.boneOrigins[b][k]) || !std::isfinite(record.boneAngles[b][k]))
                __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    JointMapText mapText;
    BvhError mapError;
    ParseJointMap(text, mapText, mapError);

    BvhFile bvh;
    BvhError error;
    if (!ParseBvh(text, bvh, error, FuzzLimits())) {
        if (error.Text().empty())
            __builtin_trap();
        return 0;
    }

    JointMap map;
    std::string problem;
    if (!DetectJointMap(bvh, map, problem)) {
        for (int j = 0; j < kJointCount; ++j)
            map.source[j] = j < static_cast<int>(bvh.joints.size()) ? j : -1;
    }
    BvhError resolveError;
    ResolveJointMap(mapText, bvh, false, map, resolveError);

    Retargeter retargeter;
    RetargetOptions options;
    if (!retargeter.Prepare(bvh, map, options, problem)) {
        options.scale = 1.0;
        if (!retargeter.Prepare(bvh, map, options, problem))
            return 0;
    }
    PoseRecord record;
    for (int f = 0; f < bvh.frameCount && f < 4; ++f) {
        if (!retargeter.MakeRecord(f, record))
            __builtin_trap();
        RequireFinite(record);
    }
    return 0;
}
