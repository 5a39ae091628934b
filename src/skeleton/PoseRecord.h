#pragma once
// One skeleton pose: a name, the origin of every bone (its start joint, pose
// axes) and its three angles in radians. 1,792 bytes on disk.

#include <array>
#include <cstdint>
#include <string>

#include "skeleton/SkeletonTables.h"

struct PoseRecord {
    static constexpr std::size_t kNameSize = 16;
    static constexpr std::size_t kByteSize = kNameSize + 2 * kBoneCount * 3 * sizeof(double);  // 1792

    char name[kNameSize] = {};
    double boneOrigins[kBoneCount][3] = {};
    double boneAngles[kBoneCount][3] = {};

    // The name up to its first NUL, at most 15 characters: the last byte is
    // the terminator's place even when a file put a character there.
    std::string Name() const;
    // Stores at most 15 characters, zero-filled.
    void SetName(const std::string& text);

    // Little-endian, field by field.
    void ToBytes(std::uint8_t* out) const;
    void FromBytes(const std::uint8_t* in);
};
