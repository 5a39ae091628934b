/*
 * Checks the conversion of BVH captures to pose files at three levels: single options and default
 * name prefixes, whole runs inside the test process, and the built program started through a
 * shell. The fixture writes a small leg capture and its joint map into a scratch directory, and
 * Convert runs the converter on them and hands back its status and both output streams. Poses read
 * back from the output are compared with records that Frame makes straight from the retargeter, so
 * the tests cover which frames are picked and how they are named. The expected exit statuses are 0
 * for success, 1 for bad input and 2 for bad arguments.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <sys/wait.h>

#include "MocapFixtures.h"
#include "ScratchFiles.h"
#include "bvh2spz/BvhConversion.h"
#include "flexmodel/PoseFile.h"
#include "platform/Version.h"

namespace {

std::vector<std::uint8_t> Bytes(const std::string& text)
{
    return {text.begin(), text.end()};
}

std::string ReadText(std::FILE* file)
{
    // The converter leaves the stream positioned after what it wrote, so without the rewind the
    // read would find nothing. C also requires a repositioning between writing to a stream and
    // reading from it.
    std::rewind(file);
    std::string text;
    char buffer[4096];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        text.append(buffer, got);
    return text;
}

struct ProgramRun {
    // -1 is none of the statuses the tests expect (0, 1 and 2), so a run that was never made can't
    // pass for a finished one.
    int status = -1;
    std::string out, err;
};

class Bvh2Spz : public ::testing::Test {
protected:
    // Only the two inputs are written. The output path stays free, which the tests that look for a
    // file left behind by a failed or skipped conversion depend on.
    void SetUp() override
    {
        WriteAllBytes(bvhPath, Bytes(kLegBvh));
        WriteAllBytes(mapPath, Bytes(kLegMap));
    }

    // Runs the converter inside the test process, with temporary files standing in for the two
    // output streams so that each can be checked by itself. `terminal` is passed on as the last
    // argument; the progress test sets it to get the progress line on the error stream.
    ProgramRun Convert(std::vector<std::string> args, bool terminal = false)
    {
        std::FILE* out = std::tmpfile();
        std::FILE* err = std::tmpfile();
        ProgramRun run;
        run.status = RunBvh2Spz(args, out, err, terminal);
        run.out = ReadText(out);
        run.err = ReadText(err);
        std::fclose(out);
        std::fclose(err);
        return run;
    }

    std::vector<PoseRecord> Records(const std::string& path)
    {
        std::vector<PoseRecord> records;
        std::string error;
        // A failed read marks the test as failed but doesn't stop it, so callers check the number
        // or the names of the records before they index into them.
        EXPECT_TRUE(ReadPoseFileRecords(path, records, error)) << error;
        return records;
    }

    static std::vector<std::string> Names(const std::vector<PoseRecord>& records)
    {
        std::vector<std::string> names;
        for (const PoseRecord& r : records)
            names.push_back(r.Name());
        return names;
    }

    // The record the retargeting makes of frame f (from 0) of the leg file,
    // prepared for converting frames first, first + step, ... up to last.
    PoseRecord Frame(int f, int first = 0, int last = 2, int step = 1)
    {
        BvhFile bvh = ParseOrFail(kLegBvh);
        RetargetOptions options;
        // Frames count from 0 here but from 1 on the command line: `--range 2-` on the three-frame
        // leg file corresponds to first 1 and last 2.
        options.firstFrame = first;
        options.lastFrame = last;
        options.frameStep = step;
        Retargeter retargeter;
        std::string error;
        // Prepare has to come before MakeRecord, since it is what gives the retargeter its
        // capture, joint map and frame range.
        EXPECT_TRUE(retargeter.Prepare(bvh, MapOrFail(kLegMap, bvh), options, error)) << error;
        PoseRecord record;
        retargeter.MakeRecord(f, record);
        return record;
    }

    static bool SamePose(const PoseRecord& a, const PoseRecord& b)
    {
        // Compares the bytes, so even a difference in the last bit counts. That is fair because
        // both records come from the same retargeting code, not from numbers worked out by hand.
        // The names are left out, so a pose can be compared with one stored under another name.
        return std::memcmp(a.boneOrigins, b.boneOrigins, sizeof a.boneOrigins) == 0 &&
               std::memcmp(a.boneAngles, b.boneAngles, sizeof a.boneAngles) == 0;
    }

    // Members are initialized in the order they are declared, so the directory has to stay above
    // the paths, which are built from it.
    ScratchDirectory dir;
    const std::string bvhPath = dir.File("leg.bvh");
    const std::string mapPath = dir.File("leg.map");
    const std::string spzPath = dir.File("leg.spz");
};

}  // namespace

TEST(Bvh2SpzOptions, EachOptionTakesItsValueOrSaysWhatIsWrong)
{
    struct Case {
        std::vector<std::string> args;
        // How many arguments the option used up: 2 with a separate value, 1 when joined by `=` or
        // without a value, 0 when the argument is not one of these options and is left to the
        // caller, and -1 for an error. A following `--append` is not taken as the value of
        // `--step`, but `-1` after `--scale` is, and is then refused as a number.
        int taken;
        const char* error;
    } cases[] = {
        {{"--step", "4"}, 2, ""},
        {{"--step=4"}, 1, ""},
        {{"--range", "10-20"}, 2, ""},
        {{"--range", "10-"}, 2, ""},
        {{"--range=-20"}, 1, ""},
        {{"--prefix", "walk"}, 2, ""},
        {{"--map", "cmu.map"}, 2, ""},
        {{"--root", "in-place"}, 2, ""},
        {{"--rest-frame", "1"}, 2, ""},
        {{"--rest-frame", "0"}, -1, "--rest-frame takes a frame number counted from 1, not '0'"},
        {{"--scale", "0.5"}, 2, ""},
        {{"--append"}, 1, ""},
        {{"in.bvh"}, 0, ""},
        {{"--unknown"}, 0, ""},
        {{"--step"}, -1, "--step needs a value"},
        {{"--step", "--append"}, -1, "--step needs a value"},
        {{"--step", "0"}, -1, "--step takes a whole number from 1 to 1,000,000, not '0'"},
        {{"--step", "2x"}, -1, "--step takes a whole number from 1 to 1,000,000, not '2x'"},
        {{"--range", "20-10"}, -1,
         "--range takes frames A-B counted from 1, with A not after B (A- and -B leave an end open), not '20-10'"},
        {{"--range", "0-10"}, -1,
         "--range takes frames A-B counted from 1, with A not after B (A- and -B leave an end open), not '0-10'"},
        {{"--range", "7"}, -1,
         "--range takes frames A-B counted from 1, with A not after B (A- and -B leave an end open), not '7'"},
        {{"--prefix", "fifteen_letters"}, -1,
         "--prefix takes a name prefix of 1 to 14 printable characters, not 'fifteen_letters'"},
        {{"--root", "sideways"}, -1, "--root takes follow, start or in-place, not 'sideways'"},
        {{"--scale", "-1"}, -1, "--scale takes a positive number, not '-1'"},
        {{"--scale", "inf"}, -1, "--scale takes a positive number, not 'inf'"},
        {{"--append=yes"}, -1, "--append takes no value"},
    };
    // Each case gets fresh options and an empty error text, so nothing carries over from the case
    // before.
    for (const Case& c : cases) {
        BvhConversionOptions options;
        std::string error;
        EXPECT_EQ(TakeBvhConversionOption(c.args, 0, options, error), c.taken) << c.args[0];
        EXPECT_EQ(error, c.error) << c.args[0];
    }

    BvhConversionOptions options;
    std::string error;
    EXPECT_EQ(options.root, RootMotion::InPlace);  // the default: animation cycles stay over the origin
    const std::vector<std::string> args = {"--range", "10-", "--root=start", "--scale", "2.5", "--rest-frame=3"};
    // The index moves on by what each option uses up: `--range` fills 0 and 1, `--root=start` is
    // 2, `--scale` fills 3 and 4, and `--rest-frame=3` is 5. All four calls share one options
    // object, so a later call must not disturb what an earlier one set.
    TakeBvhConversionOption(args, 0, options, error);
    TakeBvhConversionOption(args, 2, options, error);
    TakeBvhConversionOption(args, 3, options, error);
    TakeBvhConversionOption(args, 5, options, error);
    EXPECT_EQ(options.first, 10);
    // 0 stands for an open end; frames given by the user count from 1, so it can't be mistaken for
    // one.
    EXPECT_EQ(options.last, 0);
    EXPECT_EQ(options.root, RootMotion::Start);
    EXPECT_EQ(options.scale, 2.5);
    EXPECT_EQ(options.restFrame, 3);
}

// Prefix and number together get 15 characters. With 99 poses the number takes 2, leaving 13:
// `take12345678901` is cut to `take123456789`, loses its last digit and gains an underscore, which
// makes `take12345678_`, again 13 long.
TEST(Bvh2SpzOptions, TheDefaultPrefixLeavesRoomForTheNumbers)
{
    struct Case {
        const char* input;
        int poses;
        const char* prefix;
    } cases[] = {
        {"/data/walk.bvh", 120, "walk"},
        {"01_01.bvh", 688, "01_01_"},                     // ends in a digit: kept apart from the number
        {"a_very_long_capture_name.bvh", 688, "a_very_long_"},  // 12 + 3 digits
        {"take_number_12345.bvh", 99, "take_number_"},    // cut to 13, the cut digit dropped
        {"take12345678901.bvh", 99, "take12345678_"},     // cut to 13, the digit dropped, "_" added
        {"9.bvh", 5, "9_"},
        {"dir/.bvh", 5, ".bvh"},
        {"", 5, "pose"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DefaultPosePrefix(c.input, c.poses), c.prefix) << c.input;
}

TEST_F(Bvh2Spz, WritesOnePosePerConvertedFrameNamedInOrder)
{
    ProgramRun run = Convert({"--map", mapPath, bvhPath, spzPath});
    ASSERT_EQ(run.status, 0) << run.err;
    // The leg file's frame time is 0.5 seconds, hence 2 frames a second. The text is compared
    // whole, so any change to the wording of the report has to be made here too.
    EXPECT_EQ(run.out, bvhPath + ": 3 frames at 2 a second; joint map " + mapPath +
                           "; 3 of 37 bones follow the capture; root scale 1.015\n"
                           "wrote 3 poses (leg1 to leg3) to " + spzPath + "\n");
    EXPECT_EQ(run.err, "");
    const std::vector<PoseRecord> records = Records(spzPath);
    // Stops the test if the names differ, because the loop below indexes the records by frame.
    ASSERT_EQ(Names(records), (std::vector<std::string>{"leg1", "leg2", "leg3"}));
    for (int f = 0; f < 3; ++f)
        EXPECT_TRUE(SamePose(records[f], Frame(f))) << f;

    // A range and a step pick the frames; the numbers count the poses.
    struct Case {
        std::vector<std::string> options;
        // The frames expected in the output, counted from 0. `--range 2-3 --step 5` gives only
        // frame 1: the next would be 6, past the last.
        std::vector<int> frames;
        int first, last, step;
    } cases[] = {
        {{"--step", "2"}, {0, 2}, 0, 2, 2},
        {{"--range", "2-"}, {1, 2}, 1, 2, 1},
        {{"--range", "-2"}, {0, 1}, 0, 1, 1},
        {{"--range", "2-3", "--step", "5"}, {1}, 1, 2, 5},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.options;
        // There is no `--append`, so each run replaces the file of the run before, and the records
        // read back belong to this case alone.
        args.insert(args.end(), {"--map", mapPath, "--prefix", "hop", bvhPath, spzPath});
        run = Convert(args);
        ASSERT_EQ(run.status, 0) << run.err;
        const std::vector<PoseRecord> picked = Records(spzPath);
        ASSERT_EQ(picked.size(), c.frames.size()) << c.options[0];
        for (std::size_t k = 0; k < picked.size(); ++k) {
            // The numbers follow the poses, not the frames: `--range 2-` turns the second and
            // third frames into hop1 and hop2.
            EXPECT_EQ(picked[k].Name(), "hop" + std::to_string(k + 1));
            EXPECT_TRUE(SamePose(picked[k], Frame(c.frames[k], c.first, c.last, c.step))) << c.options[0] << " " << k;
        }
    }
}

TEST_F(Bvh2Spz, AppendReplacesPosesOfTheSameNameAndInsertsTheOthersByNumber)
{
    PoseRecord old;
    std::vector<PoseRecord> existing;
    for (const char* name : {"idle", "leg1", "leg5", "run"}) {
        old.SetName(name);
        existing.push_back(old);
    }
    // The four old records differ only in name; their pose is the same one, so any of them can
    // later be checked against `old`.
    WriteAllBytes(spzPath, EncodePoseFile(existing));

    ProgramRun run = Convert({"--append", "--map", mapPath, bvhPath, spzPath});
    ASSERT_EQ(run.status, 0) << run.err;
    // 4 poses were there and 3 are written, one of them under the existing name leg1: 4 + 3 - 1 =
    // 6.
    EXPECT_NE(run.out.find("wrote 3 poses (leg1 to leg3) to " + spzPath + ", which now holds 6 (1 replaced)"),
              std::string::npos)
        << run.out;
    const std::vector<PoseRecord> records = Records(spzPath);
    EXPECT_EQ(Names(records), (std::vector<std::string>{"idle", "leg1", "leg2", "leg3", "leg5", "run"}));
    EXPECT_TRUE(SamePose(records[1], Frame(0)));
    // leg5 was not among the poses written, so it must keep its old pose although two new ones
    // were inserted before it.
    EXPECT_TRUE(SamePose(records[4], old));

    // Appending to a file that is not a pose file fails and leaves it alone.
    WriteAllBytes(spzPath, Bytes("not a pose file"));
    run = Convert({"--append", "--map", mapPath, bvhPath, spzPath});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "bvh2spz: Incorrect pose format in '" + spzPath + "'.\n");
    EXPECT_EQ(ReadAllBytes(spzPath), Bytes("not a pose file"));
}

TEST_F(Bvh2Spz, BadInputEndsWithStatusOneAndTheReason)
{
    const std::string broken = dir.File("broken.bvh");
    // Cutting the last 10 characters takes five values and the line break off the final frame, so
    // 7 of its 12 values are left.
    WriteAllBytes(broken, Bytes(std::string(kLegBvh).substr(0, std::string(kLegBvh).size() - 10) + "\n"));
    const std::string badMap = dir.File("bad.map");
    WriteAllBytes(badMap, Bytes("hip anchor = Hips\nleft knee = Knee\n"));
    // The directory `missing` is never made, so the output can't be created there.
    const std::string noDir = dir.File("missing/out.spz");
    struct Case {
        std::vector<std::string> args;
        std::string error;
    } cases[] = {
        {{broken, spzPath}, "bvh2spz: " + broken + ": line 26: frame 3 has 7 values; the hierarchy has 12 channels\n"},
        {{dir.File("none.bvh"), spzPath}, "bvh2spz: can't open '" + dir.File("none.bvh") + "'\n"},
        {{bvhPath, spzPath},
         "bvh2spz: " + bvhPath +
             ": the joint names follow neither built-in naming style (cmu, classic); give a joint map with --map\n"},
        {{"--map", badMap, bvhPath, spzPath},
         "bvh2spz: " + badMap + ": line 2: the BVH file has no joint 'Knee' for 'left knee'\n"},
        {{"--map", mapPath, "--range", "2-4", bvhPath, spzPath},
         "bvh2spz: the range ends at frame 4, but '" + bvhPath + "' has only 3 frames\n"},
        {{"--map", mapPath, "--range", "5-", bvhPath, spzPath},
         "bvh2spz: the range starts at frame 5, but '" + bvhPath + "' has only 3 frames\n"},
        {{"--map", mapPath, "--rest-frame", "4", bvhPath, spzPath},
         "bvh2spz: the rest frame is 4, but '" + bvhPath + "' has only 3 frames\n"},
        {{"--map", mapPath, bvhPath, noDir},
         "bvh2spz: can't write '" + noDir + "' (no file can be made in its directory)"},
    };
    for (const Case& c : cases) {
        ProgramRun run = Convert(c.args);
        EXPECT_EQ(run.status, 1) << c.error;
        // Only as much of the message as the case spells out is compared. The last case stops
        // before the end of its line and leaves the rest open.
        EXPECT_EQ(run.err.substr(0, c.error.size()), c.error);
        EXPECT_EQ(run.out, "");
    }
    // One check after the loop is enough, since no case may leave anything at this path.
    EXPECT_FALSE(std::filesystem::exists(spzPath));
}

// The files named here are never made, yet the status is 2 and not 1: the arguments are judged
// before any file is opened.
TEST_F(Bvh2Spz, BadArgumentsEndWithStatusTwoAndTheUsage)
{
    struct Case {
        std::vector<std::string> args;
        const char* error;
    } cases[] = {
        {{}, "an input .bvh file and an output .spz file are needed"},
        {{"in.bvh"}, "an input .bvh file and an output .spz file are needed"},
        {{"a.bvh", "b.spz", "c.spz"}, "more than two files given"},
        {{"--frames", "3", "a.bvh", "b.spz"}, "unknown option '--frames'"},
        {{"--step", "0", "a.bvh", "b.spz"}, "--step takes a whole number from 1 to 1,000,000, not '0'"},
        {{"--print-map", "mixamo"}, "--print-map takes cmu or classic"},
    };
    for (const Case& c : cases) {
        ProgramRun run = Convert(c.args);
        EXPECT_EQ(run.status, 2) << c.error;
        EXPECT_EQ(run.err, std::string("bvh2spz: ") + c.error +
                               "\nusage: bvh2spz [options] in.bvh out.spz   (bvh2spz --help for more)\n");
    }
}

TEST_F(Bvh2Spz, HelpPrintMapAndProgress)
{
    ProgramRun run = Convert({"--help"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, Bvh2SpzHelp());

    run = Convert({"--print-map", "classic"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, BuiltInJointMapText("classic"));

    run = Convert({"--map", mapPath, bvhPath, spzPath}, true);
    ASSERT_EQ(run.status, 0) << run.err;
    // Each step starts with a carriage return and so overwrites the one before; the final `\033[K`
    // erases the line. Percentages are cut, not rounded: 2 of 3 is 66.
    EXPECT_EQ(run.err, "\rbvh2spz: pose 1 of 3 (33%)\rbvh2spz: pose 2 of 3 (66%)\rbvh2spz: pose 3 of 3 (100%)\r\033[K");
}

TEST_F(Bvh2Spz, VersionPrintsTheProgramAndItsVersionAndConvertsNothing)
{
    const std::string version = std::string("bvh2spz ") + kVardelinVersion + "\n";
    // `--version` comes last, after everything a conversion needs, and still has to win over it.
    ProgramRun run = Convert({"--map", mapPath, bvhPath, spzPath, "--version"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, version);
    EXPECT_EQ(run.err, "");
    EXPECT_FALSE(std::filesystem::exists(spzPath));

    // The program itself.
    std::FILE* program = ::popen((std::string(BVH2SPZ_PATH) + " --version 2>&1").c_str(), "r");
    ASSERT_NE(program, nullptr);
    std::string out;
    char buffer[256];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, program)) > 0;)
        out.append(buffer, got);
    // pclose waits for the program to end and returns its wait status, not its exit code, so the
    // macros below have to unpack it. The pipe was read to its end first.
    const int status = ::pclose(program);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(out, version);
}

TEST_F(Bvh2Spz, TheProgramExitsWithTheStatusOfItsOutcome)
{
    auto run = [](const std::string& args) {
        const int status = std::system((std::string(BVH2SPZ_PATH) + " " + args + " >/dev/null 2>&1").c_str());
        // A program ended by a signal has no exit status; -1 can't equal any real one, so the
        // comparison fails.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    EXPECT_EQ(run("--map " + mapPath + " " + bvhPath + " " + spzPath), 0);
    EXPECT_EQ(Records(spzPath).size(), 3u);
    // The same files as in the first run, but without the map: status 1 comes from the joint names
    // alone.
    EXPECT_EQ(run(bvhPath + " " + spzPath), 1);  // no built-in map fits the names
    EXPECT_EQ(run("--step"), 2);
}
