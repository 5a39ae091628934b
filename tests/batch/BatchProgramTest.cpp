// vardelin-batch as a program: its help, its exit statuses and messages when
// something fails, --info, and the start-up directory.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "BatchPrograms.h"
#include "ScratchFiles.h"
#include "flexmodel/PoseFile.h"
#include "platform/Version.h"

namespace {

using batchtest::kSamples;
using batchtest::Lines;
using batchtest::RunBatchProgram;

// Runs vardelin-batch as a separate process, with its arguments and a scratch working directory,
// and judges it from outside by its exit status, its two output streams and the files it leaves.
// Options act in the order given, so several tests put --info last: its "vertices:" line is the
// sign that the run got that far. The expected statuses are 0 for success, 1 for an operation that
// failed and 2 for a command line that can't be carried out as written. Counts and messages are
// compared literally, so they depend on the committed samples and on the program's exact wording.
const std::string kHumanoid = (kSamples / "humanoid.obj").string();
const std::string kMocap = (kSamples / "mocap.spz").string();

// Compares whole lines, so "groups: 17" is not met by "groups: 170", which a plain search of the
// text would accept.
bool HasLine(const std::string& text, const std::string& line)
{
    for (const std::string& l : Lines(text))
        if (l == line)
            return true;
    return false;
}

// Gathers the words of all the example commands, then looks for each option as a whole word: an
// example of --poses does not count as one of --pose.
TEST(BatchProgram, HelpDocumentsEveryOptionWithAnExample)
{
    ScratchDirectory dir;
    batchtest::ProgramResult run = RunBatchProgram({"--help"}, dir.Path());
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "");
    const char* options[] = {"--open",          "--frame",        "--load-pose",   "--pose",         "--save-pose",
                             "--load-bones",    "--save-bones",   "--load-bindings", "--save-bindings",
                             "--select-all",    "--guess-bindings", "--make-poseable", "--mesh-nodes",
                             "--normalize-poses", "--rigid-bones", "--export",     "--poses",        "--quick",
                             "--invert-u",      "--invert-v",     "--info",        "--yes",          "--no",
                             "--startup-dir"};
    // The examples: lines starting with "$ vardelin-batch", with the lines
    // they continue onto.
    std::vector<std::string> words;
    // Carries over from one line to the next: after "$ vardelin-batch --info \" the following line
    // belongs to the example although it has no "$".
    bool continued = false;
    for (const std::string& line : Lines(run.out)) {
        std::istringstream in(line);
        std::string first, second;
        in >> first >> second;
        if (!continued && (first != "$" || second != "vardelin-batch"))
            continue;
        // On a continuation line the first two words may themselves be options, so they are kept
        // too. A line of one word adds an empty string, which matches no option.
        words.push_back(first);
        words.push_back(second);
        for (std::string word; in >> word;)
            words.push_back(word);
        // The backslash must be the very last character; a blank after it ends the example. An
        // empty line can get here as a continuation, hence the test before back().
        continued = !line.empty() && line.back() == '\\';
    }
    for (const char* option : options)
        EXPECT_NE(std::find(words.begin(), words.end(), option), words.end()) << option << " has no example";
}

TEST(BatchProgram, VersionPrintsTheProgramAndItsVersionAndRunsNothing)
{
    // The second command puts --version last, to show that it also holds back the steps written
    // before it.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--version"}, {"--open", kHumanoid, "--info", "--version"}}) {
        // A fresh directory for each command, so a vd.log found below can come from this run
        // alone.
        ScratchDirectory dir;
        batchtest::ProgramResult run = RunBatchProgram(args, dir.Path());
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.out, std::string("vardelin-batch ") + kVardelinVersion + "\n");
        EXPECT_EQ(run.err, "");
        EXPECT_FALSE(std::filesystem::exists(dir.File("vd.log"))) << "an operation ran";
    }
}

TEST(BatchProgram, FailuresStopTheRunWithTheirStatus)
{
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string err;  // what standard error must hold
    };
    const Case cases[] = {
        // A missing file: the tool's own message box, and nothing after it runs.
        {{"--open", "/nonexistent/character.obj", "--info"}, 1, "vardelin-batch: Unable to load object.\n"},
        {{"--frobnicate"}, 2, "vardelin-batch: unknown option '--frobnicate'\nusage: vardelin-batch"},
        // A pose file of many poses needs --pose.
        {{"--load-pose", kMocap, "--info"},
         2,
         "vardelin-batch: --load-pose: the command asks for a frame name; give one with --pose NAME "
         "(the file holds: walk1, walk2,"},
        {{"--load-pose", kMocap, "--pose", "run1"},
         1,
         "vardelin-batch: Pose file '" + kMocap + "' does not have a frame named 'run1'.\n"},
        {{"--select-all"}, 1, "vardelin-batch: --select-all: no model is open\n"},
    };
    for (const Case& c : cases) {
        ScratchDirectory dir;
        batchtest::ProgramResult run = RunBatchProgram(c.args, dir.Path());
        EXPECT_EQ(run.exitCode, c.exitCode) << c.args[0] << "\n" << run.err;
        // Matches at the start of standard error, not anywhere in it, so an expected text may stop
        // early, as before the usage text or the rest of the frame names, but nothing may be
        // printed ahead of it.
        EXPECT_EQ(run.err.rfind(c.err, 0), 0u) << run.err;
        EXPECT_EQ(run.out.find("vertices:"), std::string::npos) << "a step after the failure ran";
    }
}

TEST(BatchProgram, ExportBeforeMakePoseableShowsTheToolsMessage)
{
    ScratchDirectory dir;
    batchtest::ProgramResult run =
        RunBatchProgram({"--open", kHumanoid, "--export", dir.File("out.fm"), "--poses", kMocap, "--info"}, dir.Path());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "vardelin-batch: Please bind part of the mesh to at least one bone.\n");
    EXPECT_FALSE(std::filesystem::exists(dir.File("out.fm")));
    EXPECT_EQ(run.out.find("vertices:"), std::string::npos);
}

TEST(BatchProgram, InfoReportsTheGuessedBindingsAndParts)
{
    ScratchDirectory dir;
    batchtest::ProgramResult run =
        RunBatchProgram({"--open", kHumanoid, "--select-all", "--guess-bindings", "--make-poseable", "--info"}, dir.Path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    for (const char* line : {"Opened: " , "Selected all 1312 triangles.", "Generation compete."})
        EXPECT_NE(run.out.find(line), std::string::npos) << line;
    // "bound" counts triangles and "part vertices" the vertices of the body part: the head's 160
    // triangles share 82 vertices. A bone with nothing bound, such as bone 22, is still listed.
    for (const char* line : {"vertices: 688", "triangles: 1312", "texture coordinates: 1132", "groups: 17",
                             "group body: 1312 triangles", "group head: 160 triangles", "group left_calf: 72 triangles",
                             "bone 27 head: 160 bound, 82 part vertices",
                             "bone 2 left calf: 72 bound, 38 part vertices",
                             "bone 22 top half of staff: 0 bound, 0 part vertices",
                             "joint 0 hip anchor: 0.0000 0.0000 0.0000",
                             "joint 4 left toes: -7.7900 3.1391 -33.4991"})
        EXPECT_TRUE(HasLine(run.out, line)) << line;

    // Every vertex of the character is on exactly one bone's part.
    int partVertices = 0;
    // The 8 is the length of " bound, ", so the number is read from just after it: "bone 27 head:
    // 160 bound, 82 part vertices" adds 82, stoi stopping at the blank.
    for (const std::string& line : Lines(run.out))
        if (line.rfind("bone ", 0) == 0)
            partVertices += std::stoi(line.substr(line.find(" bound, ") + 8));
    EXPECT_EQ(partVertices, 688);
}

TEST(BatchProgram, TheStartupDirectoryGivesTheStartPose)
{
    // A default.spz whose pose "default" is a step of the walk, the root
    // moved forward (x is negated in the scene).
    std::vector<PoseRecord> poses;
    std::string error;
    ASSERT_TRUE(ReadPoseFileRecords(kMocap, poses, error)) << error;
    PoseRecord start = poses[8];
    start.SetName("default");
    // Two directories, so that the first run can't find default.spz where it works and must take
    // it from --startup-dir.
    ScratchDirectory startup, work;
    WriteAllBytes(startup.File("default.spz"), EncodePoseFile({start}));
    char root[80];
    // Builds the line as --info prints it, to four decimals, since HasLine needs an exact match.
    // Entry 8 of boneOrigins places joint 0: an origin of 12.5, 0, 3 gives "-12.5000 0.0000
    // 3.0000".
    std::snprintf(root, sizeof root, "joint 0 hip anchor: %.4f %.4f %.4f", -start.boneOrigins[8][0],
                  start.boneOrigins[8][1], start.boneOrigins[8][2]);

    batchtest::ProgramResult moved = RunBatchProgram({"--startup-dir", startup.Path().string(), "--info"}, work.Path());
    ASSERT_EQ(moved.exitCode, 0) << moved.err;
    EXPECT_TRUE(HasLine(moved.out, root)) << root;

    // Without the option the current directory is the start-up directory.
    batchtest::ProgramResult here = RunBatchProgram({"--info"}, work.Path());
    // The same command in both directories: without a default.spz the hip anchor stays at the
    // origin, with one it moves.
    batchtest::ProgramResult there = RunBatchProgram({"--info"}, startup.Path());
    EXPECT_TRUE(HasLine(here.out, "joint 0 hip anchor: 0.0000 0.0000 0.0000"));
    EXPECT_TRUE(HasLine(there.out, root));
}

}  // namespace
