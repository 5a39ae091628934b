#pragma once
// Runs a built program in a directory of one's choosing and captures its
// standard output and standard error apart.

#include <filesystem>
#include <string>
#include <vector>

namespace batchtest {

struct ProgramResult {
    int exitCode = -1;  // the exit status, 0..255; -1 when it did not exit normally
    std::string out;
    std::string err;
};

ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::filesystem::path& directory);

// vardelin-batch, fmtoobj and the committed samples.
inline const std::string kBatchProgram = VARDELIN_BATCH_PATH;
inline const std::string kFmToObjProgram = FMTOOBJ_PATH;
inline const std::filesystem::path kSamples = VARDELIN_SAMPLES_DIR;

inline ProgramResult RunBatchProgram(const std::vector<std::string>& args, const std::filesystem::path& directory)
{
    return RunProgram(kBatchProgram, args, directory);
}

// The lines of a text.
std::vector<std::string> Lines(const std::string& text);

}  // namespace batchtest
