#pragma once
// Shared by the fuzz targets. The readers take file paths, so every input is
// written to a file in a scratch directory of this process (under /dev/shm
// when it exists, so that fuzzing does not wear the disk); the directory is
// removed again when the process ends normally.
//
// A broken promise of a reader (a failure without a reason, a mesh that
// breaks its invariants) is turned into a crash with a message, so that
// libFuzzer keeps the input like any sanitizer report.

#include <cstddef>
#include <cstdint>
#include <string>

class ModelMesh;

namespace fuzz {

// The scratch directory of this process.
const std::string& ScratchDirectory();

// Writes the input into `name` inside the scratch directory and answers the
// file's path.
std::string WriteInput(const std::string& name, const std::uint8_t* data, std::size_t size);

// Removes everything in the scratch directory except `keep` (a file name).
void ClearScratch(const std::string& keep = "");

// Prints "fuzz check failed: <what>" and aborts.
[[noreturn]] void Fail(const std::string& what);
inline void Require(bool condition, const char* what)
{
    if (!condition)
        Fail(what);
}

// The invariants every reader promises for the mesh it filled: counts within
// the capacities, every face a count-3 run naming vertices of the mesh, the
// face list (and, unless textureFaces is false, the texture face list) ended
// by 0, and the group slots in order.
void RequireSoundMesh(const ModelMesh& mesh, bool textureFaces = true);
// The state a failed reader leaves: every count 0.
void RequireEmptyMesh(const ModelMesh& mesh);

// Geometry made from arbitrary bytes, for the targets that work on a mesh:
//
//   byte 0      flags: bit 0 raw float32 positions (else small lattice
//               positions, which make coplanar, touching and degenerate
//               triangles likely), bit 1 the mesh brings texture coordinates;
//               the other bits are the target's own
//   bytes 1-2   vertex count, bytes 3-4 triangle count (little-endian,
//               capped at the capacities and at what the input holds)
//   then        the positions: 3 x float32 or 3 x int8 (in quarter units)
//   then        the triangles: 3 x int16 vertex indices each, taken as they
//               stand, so indices outside the vertices occur too
//
// Fills the mesh (reset first) with the vertices, triangles and, when bit 1
// is set, one texture coordinate; answers the flags byte.
std::uint8_t DecodeMesh(const std::uint8_t* data, std::size_t size, ModelMesh& mesh);

}  // namespace fuzz
