// A save stopped by a signal leaves the user's earlier file exactly as it was
// and, unless the signal was SIGKILL, nothing else; what a SIGKILL leaves is
// recognisable and removed by the next save of the same file.

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <sys/wait.h>
#include <unistd.h>

#include "FaultChild.h"
#include "FaultScenes.h"
#include "ScratchFiles.h"
#include "platform/SafeFileWrite.h"

using namespace faults;

namespace {

std::string SignalName(int signal)
{
    return std::to_string(signal) + " (" + ::strsignal(signal) + ")";
}

}  // namespace

TEST(InterruptedExport, LeavesTheEarlierModelAndNoTemporaryFile)
{
    ScratchDirectory inputs;
    const std::string poses = inputs.File("long.spz");
    WriteLongPoseFile(poses, 3000);

    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
        SCOPED_TRACE(SignalName(signal));
        ScratchDirectory dir;
        WriteAllBytes(dir.File("model.fm"), OlderFile());
        ChildSetup setup{dir.Path()};
        setup.outputToPipe = true;  // the log goes to a pipe, as in "| head"
        FaultChild run(kBatch, ExportArguments("model.fm", poses), setup);
        ASSERT_TRUE(run.WaitUntil([&] { return !Temporaries(dir.Path()).empty(); }));
        if (signal == SIGPIPE)
            run.CloseOutput();  // the reader went away: the next log line raises it
        else
            run.Signal(signal);
        ChildEnd end = run.Wait();

        EXPECT_EQ(end.signal, signal) << run.Output();
        EXPECT_EQ(ReadAllBytes(dir.File("model.fm")), OlderFile());
        EXPECT_TRUE(Temporaries(dir.Path()).empty());
    }
}

TEST(InterruptedExport, WhatAKilledExportLeftIsRemovedByTheNextExportOfTheFile)
{
    ScratchDirectory inputs;
    const std::string poses = inputs.File("long.spz");
    WriteLongPoseFile(poses, 3000);
    const std::string sample = (kSamples / "mocap.spz").string();
    ScratchDirectory expected;
    ASSERT_EQ(FaultChild(kBatch, ExportArguments("model.fm", sample), {expected.Path()}).Wait().code, 0);

    ScratchDirectory dir;
    WriteAllBytes(dir.File("model.fm"), OlderFile());
    WriteAllBytes(dir.File(".other.fm.tmp1-0"), OlderFile());  // another file's: stays
    WriteAllBytes(dir.File(".model.fm.tmp1-0"), OlderFile());  // of a running process (pid 1): stays
    {
        FaultChild run(kBatch, ExportArguments("model.fm", poses), {dir.Path()});
        ASSERT_TRUE(run.WaitUntil([&] { return Temporaries(dir.Path()).size() == 3; }));
        run.Signal(SIGKILL);
        EXPECT_EQ(run.Wait().signal, SIGKILL);
    }
    EXPECT_EQ(ReadAllBytes(dir.File("model.fm")), OlderFile());
    ASSERT_EQ(Temporaries(dir.Path()).size(), 3u);

    ASSERT_EQ(FaultChild(kBatch, ExportArguments("model.fm", sample), {dir.Path()}).Wait().code, 0);
    EXPECT_EQ(ReadAllBytes(dir.File("model.fm")), ReadAllBytes(expected.File("model.fm")));
    std::vector<std::string> left = Temporaries(dir.Path());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{".model.fm.tmp1-0", ".other.fm.tmp1-0"}));
}

// Every saver (poses, bones, bindings, models, bvh2spz) writes through the
// same replacing file; a signal during its write removes the temporary file.
TEST(InterruptedSave, ASignalDuringAnySaveRemovesItsTemporaryFile)
{
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
        SCOPED_TRACE(SignalName(signal));
        ScratchDirectory dir;
        const std::string target = dir.File("poses.spz");
        WriteAllBytes(target, OlderFile());
        pid_t child = ::fork();
        if (child == 0) {
            ::signal(signal, SIG_DFL);
            ReplacingFile file;
            if (file.Open(target) != FileWriteStatus::Ok)
                ::_exit(1);
            std::vector<char> half(1 << 20, 'x');
            std::fwrite(half.data(), 1, half.size(), file.Stream());
            std::fflush(file.Stream());
            ::raise(signal);
            ::_exit(2);  // not reached: the signal ends the process
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
        EXPECT_EQ(ReadAllBytes(target), OlderFile());
        EXPECT_EQ(dir.Entries(), std::vector<std::string>{"poses.spz"});
    }
}
