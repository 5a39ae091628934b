#pragma once
// The programs the batch tests run: vardelin-batch, fmtoobj and the
// committed samples.

#include <filesystem>
#include <string>
#include <vector>

#include "ProgramRun.h"

namespace batchtest {

using ::Lines;
using ::ProgramResult;
using ::RunProgram;

inline const std::string kBatchProgram = VARDELIN_BATCH_PATH;
inline const std::string kFmToObjProgram = FMTOOBJ_PATH;
inline const std::filesystem::path kSamples = VARDELIN_SAMPLES_DIR;

inline ProgramResult RunBatchProgram(const std::vector<std::string>& args, const std::filesystem::path& directory)
{
    return RunProgram(kBatchProgram, args, directory);
}

}  // namespace batchtest
