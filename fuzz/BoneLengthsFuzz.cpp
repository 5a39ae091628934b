// Load Bones on arbitrary bytes.

#include <string>

#include "FuzzSupport.h"
#include "ScriptedFrameHost.h"
#include "skeleton/BoneLengthFile.h"

// Writes the bytes to a scratch file and reads them as bone lengths, requiring either a complete
// set within range and no message, or one message and an untouched array.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = fuzz::WriteInput("input.bnz", data, size);
    ScriptedFrameHost host;
    BoneLengthFileStore store;
    double lengths[kBoneCount];
    // No accepted length can be -1, so a value written before a refusal shows up in the check
    // below.
    for (double& length : lengths)
        length = -1.0;
    if (store.ReadBoneLengths(host, path, lengths)) {
        fuzz::Require(size == kBoneLengthFileSize, "only a file of 37 lengths is read");
        for (double length : lengths)
            fuzz::Require(length > 0.0 && length <= kMaxBoneLength, "every length read lies in (0, 64]");
        fuzz::Require(host.messages.empty(), "a successful load shows no message");
    } else {
        for (double length : lengths)
            fuzz::Require(length == -1.0, "a refused file changes no length");
        fuzz::Require(host.messages.size() == 1, "a refused file shows one message");
    }
    return 0;
}
