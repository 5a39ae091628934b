// Real characters rigged in one step: --rig fits the skeleton (turning and
// mirroring the model as it needs), binds every triangle and makes the
// model poseable; the export then animates it and fmtoobj reads it back.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "BatchPrograms.h"
#include "SampleModels.h"
#include "ScratchFiles.h"
#include "flexformat/FlexModelFrames.h"

namespace {

const std::string kMocap = (batchtest::kSamples / "mocap.spz").string();

bool Has(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// Counts the lines of an .obj file that start with `keyword` and a blank.
int CountLines(const std::string& path, const std::string& keyword)
{
    std::ifstream in(path);
    int count = 0;
    for (std::string line; std::getline(in, line);)
        count += line.rfind(keyword + " ", 0) == 0;
    return count;
}

}  // namespace

TEST(BatchRig, RigsAndAnimatesRealCharactersAsTheirFilesHoldThem)
{
    if (!samplemodels::Installed())
        GTEST_SKIP() << samplemodels::MissingReason();
    struct Case {
        const char* file;
        const char* frame;
        const char* fitted;  // the fit's closing line
    };
    for (const Case& c : {Case{"MD2/sydney.md2", "stand1", "Skeleton fitted to a body 54.3"},
                          Case{"MD2/faerie.md2", "stand01", "estimated from proportions: legs."}}) {
        ScratchDirectory dir;
        const batchtest::ProgramResult run = batchtest::RunBatchProgram(
            {"--startup-dir", dir.Path().string(), "--open", samplemodels::Path(c.file), "--frame", c.frame, "--rig",
             "--export", "rigged.fm", "--poses", kMocap},
            dir.Path());
        ASSERT_EQ(run.exitCode, 0) << c.file << ": " << run.err;
        EXPECT_EQ(run.err, "");
        // The file's character faces away from the front view and comes from
        // a right-handed tool.
        EXPECT_TRUE(Has(run.out, "Turned the model upright to face the front view (Rotate Z, Rotate Z): it faced "
                                 "away from the front view."))
            << run.out;
        EXPECT_TRUE(Has(run.out, "Mirrored the model (Flip Y)")) << c.file;
        EXPECT_TRUE(Has(run.out, c.fitted)) << c.file;
        EXPECT_TRUE(Has(run.out, "Generation compete.")) << c.file;
        EXPECT_TRUE(Has(run.out, "Flex model generated in 'rigged.fm'")) << c.file;

        const batchtest::ProgramResult convert =
            batchtest::RunProgram(batchtest::kFmToObjProgram, {"/f", "walk9", "rigged.fm"}, dir.Path());
        ASSERT_EQ(convert.exitCode, 0) << convert.out;
        EXPECT_TRUE(Has(convert.out, "48 animation frames")) << convert.out;
    }
}

// --save-obj writes the model as it stands after the turn and the mirror:
// opened again, the same vertices in the same order, triangles, texture
// coordinates and groups; and the fit of the saved model needs no turn.
TEST(BatchRig, SavesTheTurnedModelAsWavefrontObj)
{
    if (!samplemodels::Installed())
        GTEST_SKIP() << samplemodels::MissingReason();
    ScratchDirectory dir;
    const std::string sydney = samplemodels::Path("MD2/sydney.md2");
    const batchtest::ProgramResult run = batchtest::RunBatchProgram(
        {"--open", sydney, "--frame", "stand1", "--fit-skeleton", "--save-obj", "upright.obj", "--info"}, dir.Path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(Has(run.out, "Saved the model as it stands to 'upright.obj'.")) << run.out;
    EXPECT_EQ(CountLines(dir.File("upright.obj"), "v"), 342);
    EXPECT_EQ(CountLines(dir.File("upright.obj"), "f"), 679);
    EXPECT_GT(CountLines(dir.File("upright.obj"), "vt"), 0);
    EXPECT_EQ(CountLines(dir.File("upright.obj"), "g"), 1);

    const batchtest::ProgramResult again = batchtest::RunBatchProgram(
        {"--open", "upright.obj", "--handedness", "left", "--fit-skeleton", "--info"}, dir.Path());
    ASSERT_EQ(again.exitCode, 0) << again.err;
    EXPECT_FALSE(Has(again.out, "Turned the model")) << again.out;
    EXPECT_FALSE(Has(again.out, "Mirrored the model")) << again.out;
    // Same vertices, same joints.
    auto infoLines = [](const std::string& out, const std::string& prefix) {
        std::vector<std::string> lines;
        for (const std::string& line : Lines(out))
            if (line.rfind(prefix, 0) == 0)
                lines.push_back(line);
        return lines;
    };
    EXPECT_EQ(infoLines(again.out, "vertices: "), infoLines(run.out, "vertices: "));
    EXPECT_EQ(infoLines(again.out, "joint "), infoLines(run.out, "joint "));

    const batchtest::ProgramResult cube =
        batchtest::RunBatchProgram({"--open", samplemodels::Path("OBJ/box.obj"), "--fit-skeleton"}, dir.Path());
    EXPECT_EQ(cube.exitCode, 1);
    EXPECT_TRUE(Has(cube.err, "Can't fit the skeleton to this model: ")) << cube.err;
}

// --undo takes back the whole of --rig (the turn, the mirror, the fit, the
// bindings and the body parts) and --redo does it again, as --info and the
// model saved as it stands show; with nothing to undo it is an error.
TEST(BatchRig, UndoTakesBackTheWholeRigAndRedoDoesItAgain)
{
    if (!samplemodels::Installed())
        GTEST_SKIP() << samplemodels::MissingReason();
    ScratchDirectory dir;
    const std::string faerie = samplemodels::Path("MD2/faerie.md2");
    auto run = [&](std::vector<std::string> steps, const std::string& saved) {
        std::vector<std::string> args = {"--open", faerie, "--frame", "stand01"};
        args.insert(args.end(), steps.begin(), steps.end());
        args.insert(args.end(), {"--save-obj", saved, "--info"});
        const batchtest::ProgramResult result = batchtest::RunBatchProgram(args, dir.Path());
        EXPECT_EQ(result.exitCode, 0) << result.err;
        std::vector<std::string> info;
        for (const std::string& line : Lines(result.out))
            if (line.rfind("bone ", 0) == 0 || line.rfind("joint ", 0) == 0 || line.rfind("group", 0) == 0)
                info.push_back(line);
        std::ifstream in(dir.File(saved));
        return std::pair{info, std::string(std::istreambuf_iterator<char>(in), {})};
    };
    const auto opened = run({}, "opened.obj");
    const auto rigged = run({"--rig"}, "rigged.obj");
    ASSERT_NE(rigged, opened);
    EXPECT_EQ(run({"--rig", "--undo"}, "undone.obj"), opened);
    EXPECT_EQ(run({"--rig", "--undo", "--redo"}, "redone.obj"), rigged);

    const batchtest::ProgramResult nothing = batchtest::RunBatchProgram({"--undo"}, dir.Path());
    EXPECT_EQ(nothing.exitCode, 1);
    EXPECT_TRUE(Has(nothing.err, "--undo: Undo is not available")) << nothing.err;
}

// A character performs the animation at its own size: scaled to any height
// (--height) and rigged, its exported frames are as tall as it is, the
// heights of one frame across the sizes in the ratios of the sizes.
TEST(BatchRig, ExportsACharacterAtItsOwnSize)
{
    if (!samplemodels::Installed())
        GTEST_SKIP() << samplemodels::MissingReason();
    const double heights[] = {1.8, 18, 55, 500};
    double walk[4] = {}, idle[4] = {};
    for (int k = 0; k < 4; ++k) {
        ScratchDirectory dir;
        const batchtest::ProgramResult run = batchtest::RunBatchProgram(
            {"--startup-dir", dir.Path().string(), "--open", samplemodels::Path("MD2/sydney.md2"), "--frame",
             "stand1", "--height", std::to_string(heights[k]), "--rig", "--export", "sized.fm", "--poses", kMocap},
            dir.Path());
        ASSERT_EQ(run.exitCode, 0) << heights[k] << ": " << run.err;
        std::ifstream in(dir.Path() / "sized.fm", std::ios::binary);
        const std::vector<std::uint8_t> image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        FlexModelFrames model;
        std::string reason;
        ASSERT_TRUE(DecodeFlexModelImage(image, model, reason)) << reason;
        for (const FlexDecodedFrame& frame : model.frames) {
            float low = frame.positions.front().z, high = low;
            for (const FlexVec3& p : frame.positions) {
                low = std::min(low, p.z);
                high = std::max(high, p.z);
            }
            if (frame.name == "walk5")
                walk[k] = high - low;
            if (frame.name == "idle3")
                idle[k] = high - low;
        }
        // As tall as the model (its hair and raised hand a little above its head).
        EXPECT_NEAR(walk[k], heights[k], 0.05 * heights[k]);
    }
    for (int k = 1; k < 4; ++k) {
        EXPECT_NEAR(walk[k] / walk[0], heights[k] / heights[0], 0.01 * heights[k] / heights[0]);
        EXPECT_NEAR(idle[k] / idle[0], heights[k] / heights[0], 0.01 * heights[k] / heights[0]);
    }
}
