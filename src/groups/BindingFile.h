#pragma once
// Binding files (.bnd): the triangles bound to each of the 37 bones, one
// 276-byte record per bone in bone order, 10,212 bytes, little-endian:
//
//   0   int32  set header word 1 (ignored on read)
//   4   int32  set header word 2, 0 (ignored on read)
//   8   int32  set header word 3 (ignored on read)
//   12  int32  byte count of the bit field, 256
//   16  int32  bit count, 2048
//   20  256    bit field: triangle t is bit t mod 8 of byte t / 8
//
// The file has no signature; its size is its only check.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "mesh/BitSet.h"
#include "platform/FrameHost.h"

inline constexpr int kBindingRecordCount = 37;
inline constexpr std::size_t kBindingRecordSize = 276;
inline constexpr std::size_t kBindingFileSize = kBindingRecordCount * kBindingRecordSize;  // 10212

using BindingSets = std::array<TriangleSet*, kBindingRecordCount>;
using ConstBindingSets = std::array<const TriangleSet*, kBindingRecordCount>;

std::vector<std::uint8_t> EncodeBindings(const ConstBindingSets& sets);
// Replaces every set by its record's bit field. False, with every set
// unchanged, when the bytes are not exactly one file's size.
bool DecodeBindings(const std::vector<std::uint8_t>& bytes, const BindingSets& sets);

// Load Bindings: asks for the file and reads it into the sets. Answers the
// path read, or nothing after a cancel or a failure (shown to the user); the
// sets change only when the whole file was read.
std::optional<std::string> LoadBindingFile(FrameHost& host, const BindingSets& sets);

// Save Bindings: asks for the file and writes the sets. An existing file is
// replaced only once the new one is completely written. Answers the path
// written, or nothing after a cancel or a failure (shown to the user).
std::optional<std::string> SaveBindingFile(FrameHost& host, const ConstBindingSets& sets);
