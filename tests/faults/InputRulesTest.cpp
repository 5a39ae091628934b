// One rule for every file the tools read: opened without waiting, anything
// but a regular file refused at once, and a file's size judged from its
// header or its kind's limits before it is read, so that neither a pipe nor
// a huge file can hang a program or fill its memory.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "FaultChild.h"
#include "FaultScenes.h"
#include "ScratchFiles.h"

using namespace faults;
namespace fs = std::filesystem;

namespace {

struct Case {
    const char* what;
    std::string program;
    std::vector<std::string> arguments;
    int exitCode;
    std::vector<std::string> said;  // texts the output must hold
};

// Runs each case in a fresh directory that `prepare` fills; none may take
// long, whatever the input.
// `memoryKb` bounds the memory each may hold at once.
void RunCases(const std::vector<Case>& cases, const std::function<void(const ScratchDirectory&)>& prepare,
              long memoryKb = 0)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDirectory dir;
        prepare(dir);
        FaultChild run(c.program, c.arguments, dir.Path());
        ChildEnd end = run.Wait(std::chrono::seconds(20));
        ASSERT_FALSE(end.timedOut) << "still running after 20 seconds";
        EXPECT_EQ(end.code, c.exitCode) << run.Output();
        if (memoryKb > 0) {
            EXPECT_LT(end.peakMemoryKb, memoryKb);
        }
        for (const std::string& text : c.said)
            EXPECT_NE(run.Output().find(text), std::string::npos) << text << "\n" << run.Output();
    }
}

std::vector<std::string> Export(const std::vector<std::string>& tail)
{
    std::vector<std::string> args = {"--startup-dir", ".", "--open", (kSamples / "humanoid.obj").string(),
                                     "--select-all", "--guess-bindings", "--make-poseable", "--export", "out.fm"};
    args.insert(args.end(), tail.begin(), tail.end());
    return args;
}

}  // namespace

TEST(InputRules, APipeInPlaceOfAnInputFileIsRefusedAtOnce)
{
    const std::vector<Case> cases = {
        {"the export's pose file", kBatch, Export({"--poses", "pipe"}), 1,
         {"Can't read animations from 'pipe' - export aborted.", "pipe: not a regular file"}},
        {"\"mocap.spz\" in the start-up directory", kBatch, Export({}), 1, {"mocap.spz' - export aborted."}},
        // The start pose is read before anything else; a pipe leaves the built-in one.
        {"\"default.spz\" in the start-up directory", kBatch, {"--startup-dir", ".", "--info"}, 0, {}},
        {"Load Pose", kBatch, {"--load-pose", "pipe"}, 1, {"Can't open 'pipe'."}},
        {"Load Bones", kBatch, {"--load-bones", "pipe"}, 1, {}},
        {"Load Bindings", kBatch, {"--open", (kSamples / "humanoid.obj").string(), "--load-bindings", "pipe"}, 1, {}},
        {"File Open", kBatch, {"--open", "pipe.obj"}, 1, {"not a regular file"}},
        {"fmtoobj", kFmToObj, {"pipe"}, 255, {"FATAL: Can't open model file", "pipe: not a regular file"}},
        {"bvh2spz", kBvh2Spz, {"pipe", "out.spz"}, 1, {}},
    };
    RunCases(cases, [](const ScratchDirectory& dir) {
        for (const char* name : {"pipe", "pipe.obj", "mocap.spz", "default.spz"})
            ASSERT_EQ(::mkfifo(dir.File(name).c_str(), 0666), 0);
    });
}

// Each file is 2 GiB (10 GiB for the .obj), sparse so it takes no room on
// the disk; none of them is read whole, so memory stays far below that.
TEST(InputRules, AHugeFileIsJudgedBeforeItIsRead)
{
    const std::vector<Case> cases = {
        {"a pose file whose header is wrong", kBatch, {"--load-pose", "zeros.spz"}, 1,
         {"Incorrect pose format in 'zeros.spz'."}},
        {"a pose file far shorter than its header promises", kBatch, {"--load-pose", "promise.spz"}, 1,
         {"Incorrect pose format in 'promise.spz'."}},
        {"the export's pose file", kBatch, Export({"--poses", "zeros.spz"}), 1,
         {"Can't read animations from 'zeros.spz' - export aborted."}},
        {"a model for fmtoobj", kFmToObj, {"zeros.fm"}, 255, {"FATAL: Invalid (<=0) chunk size in model"}},
        {"an .obj model", kBatch, {"--open", "huge.obj"}, 1, {"the file is 10737418240 bytes"}},
    };
    RunCases(
        cases,
        [](const ScratchDirectory& dir) {
            for (const char* name : {"zeros.spz", "zeros.fm", "promise.spz"}) {
                WriteAllBytes(dir.File(name), {});
                fs::resize_file(dir.File(name), std::uintmax_t(2) << 30);
            }
            std::FILE* promise = std::fopen(dir.File("promise.spz").c_str(), "r+b");
            const std::uint8_t header[8] = {0xff, 0xff, 0xff, 0x7f, 4, 0, 0, 0};  // 2^31 - 1 poses
            std::fwrite(header, 1, sizeof header, promise);
            std::fclose(promise);
            WriteAllBytes(dir.File("huge.obj"), {});
            fs::resize_file(dir.File("huge.obj"), std::uintmax_t(10) << 30);
        },
        256 << 10);
}
