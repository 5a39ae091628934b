// One rule for every file the tools write: only a regular file the user may
// write is replaced (through a symbolic link, the file it names). A pipe, a
// device, a directory or a write-protected file given as the output is
// refused with the command's message and left exactly as it was.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <functional>

#include "FaultChild.h"
#include "FaultScenes.h"
#include "ScratchFiles.h"

using namespace faults;
namespace fs = std::filesystem;

namespace {

struct Saver {
    const char* what;
    std::string program;
    // Its arguments for writing `target`, run in a directory holding the
    // inputs "humanoid.obj", "mocap.spz" and "model.fm".
    std::function<std::vector<std::string>(const std::string& target)> arguments;
    std::string refusal;  // what it says, with "{}" for the target's path
    bool fixedName = false;  // writes SampleObjName() in its own directory
    bool readsCapture = false;  // reads kCapture, one of the third-party sample models
};

std::vector<Saver> Savers()
{
    return {
        {"Save Pose", kBatch, [](auto& t) { return std::vector<std::string>{"--yes", "--save-pose", t, "--pose", "stand"}; },
         "Can't open '{}'."},
        {"Save Bones", kBatch, [](auto& t) { return std::vector<std::string>{"--yes", "--save-bones", t}; },
         "Can't open '{}'."},
        {"Save Bindings", kBatch,
         [](auto& t) {
             return std::vector<std::string>{"--open", "humanoid.obj", "--select-all", "--guess-bindings",
                                             "--save-bindings", t};
         },
         "Can't open '{}'."},
        {"Save OBJ", kBatch, [](auto& t) { return std::vector<std::string>{"--open", "humanoid.obj", "--save-obj", t}; },
         "Can't open '{}'."},
        {"export", kBatch,
         [](auto& t) {
             return std::vector<std::string>{"--open", "humanoid.obj", "--select-all", "--guess-bindings",
                                             "--make-poseable", "--export", t, "--poses", "mocap.spz"};
         },
         "Can't create output file - export aborted."},
        {"bvh2spz", kBvh2Spz, [](auto& t) { return std::vector<std::string>{"--range", "1-5", kCapture, t}; },
         "can't write '{}'", false, true},
        {"fmtoobj", kFmToObj, [](auto&) { return std::vector<std::string>{"/m", "ffff", "model.fm"}; },
         "FATAL: Can't write {}: ", true},
    };
}

struct Target {
    const char* what;
    // Makes the thing at `path`; false when this machine does not allow it.
    std::function<bool(const std::string& path)> make;
    bool asOtherUser = false;  // root writes any file: run as "nobody" then
};

std::vector<Target> Targets()
{
    return {
        {"a pipe", [](auto& p) { return ::mkfifo(p.c_str(), 0666) == 0; }},
        {"a device", [](auto& p) { return ::mknod(p.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0; }},
        {"a directory",
         [](auto& p) {
             fs::create_directory(p);
             WriteAllBytes(p + "/inside", OlderFile());
             return true;
         }},
        {"a link to a pipe",
         [](auto& p) { return ::mkfifo((p + ".pipe").c_str(), 0666) == 0 && ::symlink((p + ".pipe").c_str(), p.c_str()) == 0; }},
        // A valid pose file, so that Save Pose gets as far as writing it.
        {"a write-protected file",
         [](auto& p) {
             WriteAllBytes(p, ReadAllBytes((kSamples / "mocap.spz").string()));
             return ::chmod(p.c_str(), 0444) == 0;
         },
         true},
    };
}

std::string WithTarget(std::string text, const std::string& target)
{
    if (std::size_t at = text.find("{}"); at != std::string::npos)
        text.replace(at, 2, target);
    return text;
}

}  // namespace

TEST(TargetRules, OnlyARegularFileTheUserMayWriteIsReplaced)
{
    // The inputs every saver reads, in a directory any user may read.
    ScratchDirectory inputs;
    ::chmod(inputs.Path().c_str(), 0755);
    WriteAllBytes(inputs.File("humanoid.obj"), ReadAllBytes((kSamples / "humanoid.obj").string()));
    WriteAllBytes(inputs.File("mocap.spz"), ReadAllBytes((kSamples / "mocap.spz").string()));
    ASSERT_EQ(FaultChild(kBatch, ExportArguments("model.fm", "mocap.spz"), {inputs.Path()}).Wait().code, 0);

    bool leftOut = false;  // a saver that needs the sample models, which are missing
    for (const Saver& saver : Savers()) {
        if (saver.readsCapture && !samplemodels::Installed()) {
            leftOut = true;
            continue;
        }
        for (const Target& kind : Targets()) {
            SCOPED_TRACE(std::string(saver.what) + " onto " + kind.what);
            ScratchDirectory work;  // the current directory: the log lands here
            ::chmod(work.Path().c_str(), 0777);
            for (const char* input : {"humanoid.obj", "mocap.spz", "model.fm"})
                WriteAllBytes(work.File(input), ReadAllBytes(inputs.File(input)));
            ScratchDirectory targets;
            ::chmod(targets.Path().c_str(), 0777);
            const std::string target = saver.fixedName ? work.File(SampleObjName()) : targets.File("target");
            if (!kind.make(target)) {
                std::cout << "skipped: " << kind.what << " cannot be made here\n";
                continue;
            }
            const auto before = Snapshot(targets.Path());
            const auto workBefore = Snapshot(work.Path());

            ChildSetup setup{work.Path()};
            if (kind.asOtherUser && CanRunAsOtherUser())
                setup.user = NobodyUser();
            FaultChild run(saver.program, saver.arguments(saver.fixedName ? SampleObjName() : target), setup);
            ChildEnd end = run.Wait(std::chrono::seconds(60));

            ASSERT_FALSE(end.timedOut) << run.Output();
            ASSERT_TRUE(end.code < 120 || end.code > 123) << "the program could not be started in its directory or as another user";
            EXPECT_NE(end.code, 0) << run.Output();
            const std::string shown = saver.fixedName ? SampleObjName() : target;
            EXPECT_NE(run.Output().find(WithTarget(saver.refusal, shown)), std::string::npos) << run.Output();
            EXPECT_EQ(Snapshot(targets.Path()), before);
            if (saver.fixedName) {
                auto workAfter = Snapshot(work.Path());
                workAfter.erase("vd.log");
                auto expected = workBefore;
                expected.erase("vd.log");
                EXPECT_EQ(workAfter, expected);
            }
        }
    }
    if (leftOut)
        GTEST_SKIP() << "bvh2spz left out: " << samplemodels::MissingReason();
}

TEST(TargetRules, AWritableFileIsReplacedThroughItsLink)
{
    ScratchDirectory dir;
    WriteAllBytes(dir.File("real.bnz"), OlderFile());
    ::chmod(dir.File("real.bnz").c_str(), 0640);
    fs::create_symlink("real.bnz", dir.File("link.bnz"));
    FaultChild run(kBatch, {"--yes", "--save-bones", "link.bnz"}, {dir.Path()});
    ASSERT_EQ(run.Wait().code, 0) << run.Output();
    EXPECT_TRUE(fs::is_symlink(dir.File("link.bnz")));
    EXPECT_NE(ReadAllBytes(dir.File("real.bnz")), OlderFile());
    EXPECT_EQ(fs::status(dir.File("real.bnz")).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_TRUE(Temporaries(dir.Path()).empty());
}

TEST(TargetRules, AnExportNeverWritesOverAFileItReads)
{
    struct Case {
        const char* what;
        std::function<void(const ScratchDirectory&)> make;  // makes "target.fm"
        const char* reason;
    };
    const Case cases[] = {
        {"the pose file itself",
         [](auto& d) { WriteAllBytes(d.File("target.fm"), ReadAllBytes((kSamples / "mocap.spz").string())); },
         "it is the pose file"},
        {"a hard link to the pose file", [](auto& d) { fs::create_hard_link(d.File("poses.spz"), d.File("target.fm")); },
         "it is the pose file"},
        {"a symbolic link to the pose file", [](auto& d) { fs::create_symlink("poses.spz", d.File("target.fm")); },
         "it is the pose file"},
        {"the reference points left in the start-up directory",
         [](auto& d) {
             WriteAllBytes(d.File("refskel.bin"), OlderFile());
             fs::create_symlink("refskel.bin", d.File("target.fm"));
         },
         "refskel.bin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDirectory dir;
        WriteAllBytes(dir.File("poses.spz"), ReadAllBytes((kSamples / "mocap.spz").string()));
        c.make(dir);
        // The first case names the pose file as both.
        const std::string poses = std::string(c.what) == "the pose file itself" ? "target.fm" : "poses.spz";
        const auto before = Snapshot(dir.Path());
        FaultChild run(kBatch, ExportArguments("target.fm", poses), {dir.Path()});
        EXPECT_EQ(run.Wait().code, 1);
        EXPECT_NE(run.Output().find("Can't create output file - export aborted."), std::string::npos) << run.Output();
        EXPECT_NE(run.Output().find(c.reason), std::string::npos) << run.Output();
        auto after = Snapshot(dir.Path());
        after.erase("vd.log");
        EXPECT_EQ(after, before);
    }
}
