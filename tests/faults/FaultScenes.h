#pragma once
// What the fault suites share: the programs, the sample model made poseable
// and exported, long animations, and views of a directory before and after.

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "SampleModels.h"

namespace faults {

inline const std::string kBatch = VARDELIN_BATCH_PATH;
inline const std::string kFmToObj = FMTOOBJ_PATH;
inline const std::string kBvh2Spz = BVH2SPZ_PATH;
inline const std::filesystem::path kSamples = VARDELIN_SAMPLES_DIR;
// A real motion capture, from the third-party sample models.
inline const std::string kCapture = samplemodels::Path("BVH/01_01.bvh");

// vardelin-batch arguments that open the sample humanoid, bind it whole and
// export it with `poses` to `target`, with `startup` as start-up directory.
std::vector<std::string> ExportArguments(const std::string& target, const std::string& poses,
                                         const std::string& startup = ".");

// The .obj fmtoobj makes of the first frame of an export of the sample
// animation (the first pose's name, the full node mask).
std::string SampleObjName();

// Writes a pose file of `count` poses: the sample animation's over and over.
void WriteLongPoseFile(const std::string& path, int count);

// Bytes that stand for a user's earlier file.
std::vector<std::uint8_t> OlderFile();

// Every entry of a directory by name: a file's bytes, or its kind ("<dir>",
// "<fifo>", "<device>", "<link to ...>") with its permission bits.
std::map<std::string, std::string> Snapshot(const std::filesystem::path& directory);

// The savers' temporary files (".NAME.tmpPID-N") in a directory.
std::vector<std::string> Temporaries(const std::filesystem::path& directory);

}  // namespace faults
