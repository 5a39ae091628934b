// Exports running at the same time in one start-up directory must not share
// anything they read: each gives exactly the bytes it gives alone.

#include <gtest/gtest.h>

#include <csignal>

#include "FaultChild.h"
#include "FaultScenes.h"
#include "ScratchFiles.h"

using namespace faults;

TEST(ConcurrentExports, GiveTheBytesTheyGiveOneAfterAnother)
{
    ScratchDirectory inputs;
    const std::string longPoses = inputs.File("long.spz");
    WriteLongPoseFile(longPoses, 1500);
    const std::string shortPoses = (kSamples / "mocap.spz").string();

    // One after another, each in a directory of its own.
    ScratchDirectory first, second;
    ASSERT_EQ(FaultChild(kBatch, ExportArguments("long.fm", longPoses), {first.Path()}).Wait().code, 0);
    ASSERT_EQ(FaultChild(kBatch, ExportArguments("short.fm", shortPoses), {second.Path()}).Wait().code, 0);

    // At once: the short export runs start to end inside the long one, which
    // is held meanwhile so the overlap does not depend on the machine's speed.
    ScratchDirectory shared;
    FaultChild longRun(kBatch, ExportArguments("long.fm", longPoses), {shared.Path()});
    ASSERT_TRUE(longRun.WaitUntil([&] { return !Temporaries(shared.Path()).empty(); }));
    longRun.Signal(SIGSTOP);
    FaultChild shortRun(kBatch, ExportArguments("short.fm", shortPoses), {shared.Path()});
    ChildEnd shortEnd = shortRun.Wait();
    longRun.Signal(SIGCONT);
    ChildEnd longEnd = longRun.Wait();
    ASSERT_EQ(shortEnd.code, 0) << shortRun.Output();
    ASSERT_EQ(longEnd.code, 0) << longRun.Output();

    EXPECT_EQ(ReadAllBytes(shared.File("long.fm")), ReadAllBytes(first.File("long.fm")));
    EXPECT_EQ(ReadAllBytes(shared.File("short.fm")), ReadAllBytes(second.File("short.fm")));
    // The reference points left behind are one export's, whole.
    EXPECT_EQ(ReadAllBytes(shared.File("refskel.bin")), ReadAllBytes(first.File("refskel.bin")));
    EXPECT_TRUE(Temporaries(shared.Path()).empty());
}
