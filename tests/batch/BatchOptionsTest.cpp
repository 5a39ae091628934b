// The vardelin-batch command line: steps in order with their modifiers, and
// every kind of bad argument refused with a message naming it.

#include <gtest/gtest.h>

#include <filesystem>

#include "batch/BatchOptions.h"

namespace {

// Uses EXPECT because gtest's ASSERT macros work only in functions returning void. After an
// unexpected error the caller still gets the options, as far as they were filled.
BatchOptions Parse(const std::vector<std::string>& args)
{
    BatchOptions options;
    std::string error = ParseBatchArguments(args, options);
    EXPECT_EQ(error, "");
    return options;
}

TEST(BatchOptions, StepsKeepTheirOrderAndModifiers)
{
    // Modifiers such as --frame, --pose and --quick add no step of their own but fill in the step
    // before them, so this long line gives just 13 steps.
    BatchOptions options = Parse({"--open", "a.md2", "--frame", "stand01", "--no", "--select-all", "--guess-bindings",
                                  "--make-poseable", "--yes", "--load-pose", "m.spz", "--pose", "walk3",
                                  "--save-pose", "p.spz", "--pose", "mine", "--mesh-nodes", "0x8001",
                                  "--normalize-poses", "on", "--rigid-bones", "off", "--export", "a.fm", "--invert-v",
                                  "--poses", "walk.spz", "--quick", "--info"});
    const std::vector<BatchStepKind> kinds = {
        BatchStepKind::Open,           BatchStepKind::Answer,         BatchStepKind::SelectAll,
        BatchStepKind::GuessBindings,  BatchStepKind::MakePoseable,   BatchStepKind::Answer,
        BatchStepKind::LoadPose,       BatchStepKind::SavePose,       BatchStepKind::MeshNodes,
        BatchStepKind::NormalizePoses, BatchStepKind::RigidBones,     BatchStepKind::Export,
        BatchStepKind::Info,
    };
    // An ASSERT, because the loop and the checks below index into the steps and would run past the
    // end of a shorter list.
    ASSERT_EQ(options.steps.size(), kinds.size());
    for (std::size_t i = 0; i < kinds.size(); ++i)
        EXPECT_EQ(options.steps[i].kind, kinds[i]) << "step " << i;

    const std::vector<BatchStep>& s = options.steps;
    EXPECT_EQ(s[0].file, "a.md2");
    EXPECT_EQ(s[0].name, "stand01");
    // --no and --yes are both Answer steps and differ only in `on`; each stands at its own place
    // in the order.
    EXPECT_FALSE(s[1].on);
    EXPECT_TRUE(s[5].on);
    EXPECT_EQ(s[6].name, "walk3");
    EXPECT_EQ(s[7].file, "p.spz");
    EXPECT_EQ(s[7].name, "mine");
    // The mask has bits 0 and 15 set. The 0x prefix is optional: a later test passes plain "ffff".
    EXPECT_EQ(s[8].meshNodes, 0x8001u);
    EXPECT_TRUE(s[9].on);
    EXPECT_FALSE(s[10].on);
    EXPECT_EQ(s[11].file, "a.fm");
    EXPECT_EQ(s[11].poses, "walk.spz");
    EXPECT_TRUE(s[11].quick);
    EXPECT_FALSE(s[11].invertU);
    EXPECT_TRUE(s[11].invertV);
    EXPECT_EQ(options.startupDirectory, "");
}

TEST(BatchOptions, RiggingStepsAndTheHandednessTheyUse)
{
    // --handedness is a step like the others, not a global setting, so it can be given twice and
    // keeps its place relative to the steps around it.
    BatchOptions options = Parse({"--open", "a.obj", "--handedness", "left", "--fit-skeleton", "--save-obj", "up.obj",
                                  "--handedness", "right", "--rig", "--bind-remaining"});
    const std::vector<BatchStepKind> kinds = {BatchStepKind::Open,       BatchStepKind::Handedness,
                                              BatchStepKind::FitSkeleton, BatchStepKind::SaveObj,
                                              BatchStepKind::Handedness, BatchStepKind::Rig,
                                              BatchStepKind::BindRemaining};
    ASSERT_EQ(options.steps.size(), kinds.size());
    for (std::size_t i = 0; i < kinds.size(); ++i)
        EXPECT_EQ(options.steps[i].kind, kinds[i]) << "step " << i;
    EXPECT_FALSE(options.steps[1].on);  // left
    EXPECT_EQ(options.steps[3].file, "up.obj");
    EXPECT_TRUE(options.steps[4].on);  // right
}

TEST(BatchOptions, OptionalModifiersMayBeLeftOut)
{
    BatchOptions options = Parse({"--open", "a.obj", "--load-pose", "one.spz", "--export", "a.fm", "--mesh-nodes", "ffff"});
    ASSERT_EQ(options.steps.size(), 4u);
    // A name left out is absent, while a pose file left out is an empty string. Loading may omit
    // --pose, but saving may not, as the bad-argument cases show.
    EXPECT_FALSE(options.steps[0].name);
    EXPECT_FALSE(options.steps[1].name);
    EXPECT_EQ(options.steps[2].poses, "");
    EXPECT_FALSE(options.steps[2].quick);
    EXPECT_EQ(options.steps[3].meshNodes, 0xFFFFu);
}

TEST(BatchOptions, StartupDirectoryBecomesAbsolute)
{
    // "." must be resolved to the plain current directory, with no "/." left at the end, because
    // the strings are compared exactly.
    BatchOptions options = Parse({"--startup-dir", ".", "--info"});
    EXPECT_EQ(options.startupDirectory, std::filesystem::current_path().string());
}

TEST(BatchOptions, HelpWinsOverEverythingElse)
{
    BatchOptions options;
    // "--bogus" would be refused as an unknown option without --help; here the result is no error
    // at all, even though a valid step comes first.
    EXPECT_EQ(ParseBatchArguments({"--info", "--help", "--bogus"}, options), "");
    EXPECT_TRUE(options.help);
}

TEST(BatchOptions, BadArgumentsAreNamed)
{
    struct Case {
        std::vector<std::string> args;
        std::string error;
    };
    // Messages are compared word for word, so changing a text in the parser means changing it
    // here. An option in place of a value, as in "--open --info", counts as a missing value.
    // "10000" is hexadecimal for 65536, one more than the largest mask, FFFF.
    const Case cases[] = {
        {{}, "nothing to do"},
        {{"--frobnicate"}, "unknown option '--frobnicate'"},
        {{"--info", "extra.obj"}, "unknown option 'extra.obj'"},
        {{"--open"}, "--open needs a model file"},
        {{"--open", "--info"}, "--open needs a model file"},
        {{"--open", "a.md2", "--frame"}, "--frame needs a frame name"},
        {{"--info", "--frame", "x"}, "--frame belongs right after --open FILE"},
        {{"--info", "--pose", "x"}, "--pose belongs right after --load-pose FILE or --save-pose FILE"},
        {{"--quick"}, "--quick belongs right after --export OUT.fm"},
        {{"--save-pose", "p.spz"}, "--save-pose FILE needs --pose NAME: the name to store the pose under"},
        {{"--load-bones"}, "--load-bones needs a file name"},
        {{"--mesh-nodes", "10000"},
         "--mesh-nodes takes a hexadecimal mask of the 16 mesh nodes (0 to FFFF), not '10000'"},
        {{"--mesh-nodes", "0xg1"}, "--mesh-nodes takes a hexadecimal mask of the 16 mesh nodes (0 to FFFF), not '0xg1'"},
        {{"--rigid-bones", "yes"}, "--rigid-bones takes on or off, not 'yes'"},
        {{"--normalize-poses"}, "--normalize-poses needs on or off"},
        {{"--export", "a.fm", "--poses"}, "--poses needs a pose file (.spz)"},
        {{"--export", "a.fm", "--poses", "a.spz", "--poses", "b.spz"}, "--poses is given twice for one --export"},
        {{"--startup-dir", "/nonexistent/vardelin"}, "--startup-dir: '/nonexistent/vardelin' is not a directory"},
        {{"--startup-dir", ".", "--startup-dir", ".", "--info"}, "--startup-dir is given twice"},
        {{"--handedness", "up"}, "--handedness takes left or right, not 'up'"},
        {{"--handedness"}, "--handedness needs left or right"},
        {{"--save-obj"}, "--save-obj needs a file name"},
    };
    for (const Case& c : cases) {
        // Fresh options for each case, so that nothing parsed earlier, such as a startup
        // directory, can cause a "given twice" error in a later one.
        BatchOptions options;
        std::string joined;
        for (const std::string& arg : c.args)
            joined += arg + " ";
        // The joined arguments appear only when a case fails, to show which one it was; for the
        // first case they are empty.
        EXPECT_EQ(ParseBatchArguments(c.args, options), c.error) << joined;
    }
}

}  // namespace
