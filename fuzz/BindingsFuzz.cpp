// Load Bindings on arbitrary bytes.

#include <array>
#include <string>

#include "FuzzSupport.h"
#include "ScriptedFrameHost.h"
#include "groups/BindingFile.h"

// Feeds the bytes to LoadBindingFile as the file the scripted host picks, and checks that the load
// is all or nothing: either every bone takes its record's bits, or one message is shown and every
// set stays as it was.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = fuzz::WriteInput("input.bnd", data, size);
    ScriptedFrameHost host;
    host.openFileAnswers.push_back(path);
    std::array<TriangleSet, kBindingRecordCount> bones;
    // The sets are reached through pointers, so a load writes straight into the bones array that
    // is checked below.
    BindingSets sets{};
    for (int b = 0; b < kBindingRecordCount; ++b) {
        bones[b].SetRange(b, 1);  // each bone starts with its own triangle
        sets[b] = &bones[b];
    }
    if (LoadBindingFile(host, sets)) {
        fuzz::Require(size == kBindingFileSize, "only a file of 37 records is read");
        fuzz::Require(host.messages.empty(), "a successful load shows no message");
        for (int b = 0; b < kBindingRecordCount; ++b) {
            std::uint8_t field[TriangleSet::kBytes];
            bones[b].CopyToBytes(field);
            for (int i = 0; i < TriangleSet::kBytes; ++i)
                fuzz::Require(field[i] == data[b * kBindingRecordSize + 20 + i],
                              "every bone takes its record's bit field");
        }
    } else {
        fuzz::Require(host.messages.size() == 1, "a refused file shows one message");
        // Bone 5, for example, must still hold triangle 5 as its first set bit and have none from
        // 6 on.
        for (int b = 0; b < kBindingRecordCount; ++b)
            fuzz::Require(bones[b].Test(b) && bones[b].FindSetRun(0, 1) == b && bones[b].FindSetRun(b + 1, 1) < 0,
                          "a refused file changes no binding");
    }
    return 0;
}
