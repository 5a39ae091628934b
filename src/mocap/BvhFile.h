#pragma once
// Motion-capture files in the BVH format: a joint hierarchy (names, offsets
// from the parent joint, channels) and one line of channel values per frame.
//
//   HIERARCHY
//   ROOT Hips
//   {
//     OFFSET 0 0 0
//     CHANNELS 6 Xposition Yposition Zposition Zrotation Yrotation Xrotation
//     JOINT Spine { OFFSET ... CHANNELS 3 ... End Site { OFFSET ... } }
//   }
//   MOTION
//   Frames: 2
//   Frame Time: 0.0083333
//   <values of frame 1>
//   <values of frame 2>
//
// Rotations are in degrees; the order of a joint's rotation channels is the
// order in which its rotations are multiplied. The file is untrusted: every
// count is checked against BvhLimits before anything is allocated for it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kit/Vector3.h"

enum class BvhChannel : std::uint8_t { Xposition, Yposition, Zposition, Xrotation, Yrotation, Zrotation };

struct BvhJoint {
    static constexpr int kMaxChannels = 6;

    std::string name;   // "" for an End Site
    int parent = -1;    // index in BvhFile::joints; -1 for the root
    Vec3d offset;       // from the parent joint, in the file's axes
    int channelCount = 0;
    BvhChannel channels[kMaxChannels] = {};
    int firstChannel = 0;  // where its values start within a frame
    bool endSite = false;
    int line = 0;  // the line that declares it
};

struct BvhFile {
    std::vector<BvhJoint> joints;  // the root first, every parent before its children
    int channelCount = 0;          // values per frame
    int frameCount = 0;
    double frameTime = 0.0;        // seconds
    std::vector<double> values;    // frameCount rows of channelCount values
    int ignoredLines = 0;          // non-blank lines after the announced frames
    int firstIgnoredLine = 0;

    // The values of frame f (0 .. frameCount - 1).
    const double* Frame(int f) const { return values.data() + static_cast<std::size_t>(f) * channelCount; }
    // The joint of that name (never an End Site), or -1.
    int FindJoint(std::string_view name) const;
    // The first End Site below joint j, or -1.
    int EndSiteOf(int j) const;
};

struct BvhLimits {
    int maxJoints = 1024;  // End Sites included
    int maxFrames = 1'000'000;
    std::size_t maxValues = std::size_t{32} << 20;       // frames times channels: 256 MB of doubles
    std::uint64_t maxFileBytes = std::uint64_t{1} << 30;  // 1 GiB
    double maxMagnitude = 1e7;                           // any offset or channel value
};

// What is wrong with a file, and where. Line 0: the file as a whole.
struct BvhError {
    int line = 0;
    std::string message;

    // "line 12: ..." or the bare message.
    std::string Text() const;
};

// Parses the whole text of a BVH file. On failure `bvh` is left empty and
// `error` says what is wrong and on which line; nothing throws.
bool ParseBvh(std::string_view text, BvhFile& bvh, BvhError& error, const BvhLimits& limits = {});

// Reads and parses the file at `path`.
bool ReadBvhFile(const std::string& path, BvhFile& bvh, BvhError& error, const BvhLimits& limits = {});
