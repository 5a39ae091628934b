#pragma once
// Bone-length files (.bnz): the 37 bone lengths in bone order as
// little-endian doubles, 296 bytes, nothing else. Every length lies in
// (0, 64]; a file holding any other value is refused whole.

#include <cstddef>
#include <optional>
#include <string>

#include "platform/FrameHost.h"
#include "skeleton/SkeletonTables.h"

inline constexpr std::size_t kBoneLengthFileSize = kBoneCount * sizeof(double);  // 296
inline constexpr double kMaxBoneLength = 64.0;

// Load Bones and Save Bones: the dialogs, messages and the last path each of
// them used in this run.
class BoneLengthFileStore {
public:
    // Reads the lengths from `path` (empty: asks for a file). Returns the
    // path read, or nothing after a cancel or a failure (shown to the user);
    // `lengths` changes only on success.
    std::optional<std::string> ReadBoneLengths(FrameHost& host, const std::string& path,
                                               double lengths[kBoneCount]);

    // Writes the lengths to `path` (empty: asks for a file), after asking
    // before replacing an existing file. The file is replaced only once the
    // new contents are completely written. Returns the path written, or
    // nothing after a cancel, a refused overwrite or a failure.
    std::optional<std::string> WriteBoneLengths(FrameHost& host, const std::string& path,
                                                const double lengths[kBoneCount]);

    const std::string& LoadPath() const { return loadPath_; }
    const std::string& SavePath() const { return savePath_; }

private:
    std::string loadPath_;
    std::string savePath_;
};
