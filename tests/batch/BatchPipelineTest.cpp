// The main job end to end, as scripts/demo runs it: the sample character
// made poseable by Guess Bindings over all its triangles, exported with the
// sample animation, and one frame converted back with fmtoobj.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "BatchPrograms.h"
#include "SampleModels.h"
#include "ScratchFiles.h"
#include "flexformat/FlexChunkWalk.h"
#include "flexmodel/PoseFile.h"

namespace {

using batchtest::kSamples;
using batchtest::Lines;

const std::string kHumanoid = (kSamples / "humanoid.obj").string();
const std::string kMocap = (kSamples / "mocap.spz").string();

// The vertex indices of each piece of the sample character (0-based): its
// "g" lines name the whole body first, then the piece.
std::map<std::string, std::vector<int>> GroupVertices(const std::string& path)
{
    std::map<std::string, std::vector<int>> groups;
    std::ifstream in(path);
    std::string group;
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string keyword;
        words >> keyword;
        if (keyword == "g")
            for (std::string name; words >> name;)
                group = name;
        if (keyword != "f")
            continue;
        for (std::string corner; words >> corner;)
            groups[group].push_back(std::stoi(corner) - 1);
    }
    return groups;
}

struct Point {
    double x = 0, y = 0, z = 0;
};

// The mean decoded position of some vertices of a frame.
Point Centre(const FlexFrame& frame, const std::vector<int>& vertices)
{
    Point p;
    for (int v : vertices) {
        p.x += frame.vertices[v].x * frame.scale.x + frame.translate.x;
        p.y += frame.vertices[v].y * frame.scale.y + frame.translate.y;
        p.z += frame.vertices[v].z * frame.scale.z + frame.translate.z;
    }
    double n = static_cast<double>(vertices.size());
    return {p.x / n, p.y / n, p.z / n};
}

double Distance(const Point& a, const Point& b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

class BatchPipeline : public ::testing::Test {
protected:
    // Runs the pipeline into the scratch directory, which is also the
    // current and the start-up directory.
    batchtest::ProgramResult Export(const std::vector<std::string>& exportArgs)
    {
        std::vector<std::string> args = {"--startup-dir",   dir.Path().string(), "--open",         kHumanoid,
                                         "--select-all",    "--guess-bindings",  "--make-poseable"};
        args.insert(args.end(), exportArgs.begin(), exportArgs.end());
        return batchtest::RunBatchProgram(args, dir.Path());
    }

    // The exported file after the strict walk.
    FlexModelView Walk(const std::string& path)
    {
        image = ReadAllBytes(path);
        std::FILE* console = std::fopen("/dev/null", "w");
        FlexWalkResult walked = WalkFlexChunks(image, kFlexFirstFrameName, console);
        std::fclose(console);
        EXPECT_TRUE(walked.Ok()) << walked.error;
        return walked.model;
    }

    ScratchDirectory dir;
    std::vector<std::uint8_t> image;
};

TEST_F(BatchPipeline, ExportsTheSampleAnimationAndConvertsAFrameBack)
{
    const std::string out = dir.File("humanoid.fm");
    batchtest::ProgramResult run = Export({"--export", out, "--poses", kMocap});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_NE(run.out.find("Flex model generated in '" + out + "'"), std::string::npos);

    std::vector<PoseRecord> poses;
    std::string error;
    ASSERT_TRUE(ReadPoseFileRecords(kMocap, poses, error)) << error;
    FlexModelView model = Walk(out);
    ASSERT_EQ(model.Header().frameCount, static_cast<int>(poses.size()));
    EXPECT_EQ(model.Header().vertexCount, 688);
    EXPECT_EQ(model.Header().triangleCount, 1312);
    for (std::size_t i = 0; i < poses.size(); ++i)
        EXPECT_EQ(model.FrameName(static_cast<int>(i)), poses[i].Name());

    // Between the two steps (left leg forward, then right leg forward) feet
    // and hands have swung against the pelvis, while the head has stayed on
    // top of it.
    std::map<std::string, std::vector<int>> groups = GroupVertices(kHumanoid);
    FlexFrame first = model.Frame(model.FindFrame("walk9"));
    FlexFrame half = model.Frame(model.FindFrame("walk25"));
    auto shift = [&](const std::string& group) {
        Point a = Centre(first, groups[group]), b = Centre(half, groups[group]);
        Point pa = Centre(first, groups["pelvis"]), pb = Centre(half, groups["pelvis"]);
        return Distance({a.x - pa.x, a.y - pa.y, a.z - pa.z}, {b.x - pb.x, b.y - pb.y, b.z - pb.z});
    };
    for (const char* swinging : {"left_foot", "right_foot", "left_hand", "right_hand"})
        EXPECT_GT(shift(swinging), 10.0) << swinging;
    EXPECT_LT(shift("head"), 1.5);

    // The walk moves the root forward.
    Point start = Centre(model.Frame(model.FindFrame("walk1")), groups["pelvis"]);
    Point later = Centre(model.Frame(model.FindFrame("walk16")), groups["pelvis"]);
    EXPECT_GT(Distance(start, later), 15.0);

    batchtest::ProgramResult convert =
        batchtest::RunProgram(batchtest::kFmToObjProgram, {"/f", "walk1", "/p", "/x", "humanoid.fm"}, dir.Path());
    ASSERT_EQ(convert.exitCode, 0) << convert.out;
    EXPECT_EQ(convert.out.find("FATAL"), std::string::npos) << convert.out;
    EXPECT_NE(convert.out.find("left hand ref"), std::string::npos);
    int written = 0;
    for (const std::string& line : Lines(convert.out))
        if (line.rfind("Wrote: walk1", 0) == 0)
            ++written;
    EXPECT_EQ(written, 16);
    std::ifstream obj(dir.File("walk18000.obj"));  // node 15, the head
    int vertices = 0, faces = 0;
    for (std::string line; std::getline(obj, line);) {
        vertices += line.rfind("v ", 0) == 0;
        faces += line.rfind("f ", 0) == 0;
    }
    EXPECT_EQ(vertices, 688);
    EXPECT_EQ(faces, 160 + 48);  // the head and neck pieces
}

// The export makes the body parts again, in the pose they were first made
// in: whatever pose is on show, and whatever the answers to its "OK to
// overwrite" questions, the file is the same. Poses that keep the lengths
// (--normalize-poses on) and a fitted skeleton of other lengths (a real
// character rigged with --rig) included.
TEST_F(BatchPipeline, ThePoseOnShowDoesNotChangeTheExport)
{
    struct Model {
        const char* what;
        std::vector<std::string> make;
        bool sampleModel;  // one of the third-party sample models
    };
    const Model models[] = {
        {"the sample", {"--open", kHumanoid, "--select-all", "--guess-bindings", "--make-poseable"}, false},
        {"Sydney rigged", {"--open", samplemodels::Path("MD2/sydney.md2"), "--frame", "stand1", "--rig"}, true},
    };
    const std::vector<std::vector<std::string>> shown = {
        {},
        {"--load-pose", kMocap, "--pose", "walk8"},
        {"--load-pose", kMocap, "--pose", "walk8", "--load-pose", kMocap, "--pose", "walk30"},
    };
    for (const Model& model : models) {
        // Sydney comes last: the sample has been checked when the test skips here.
        if (model.sampleModel && !samplemodels::Installed())
            GTEST_SKIP() << samplemodels::MissingReason();
        for (const char* normalize : {"off", "on"}) {
            std::vector<std::uint8_t> first;
            for (const char* answer : {"--no", "--yes"}) {
                for (std::size_t k = 0; k < shown.size(); ++k) {
                    SCOPED_TRACE(std::string(model.what) + ", normalize " + normalize + ", " + answer + ", shown pose " +
                                 std::to_string(k));
                    std::vector<std::string> args = {answer, "--normalize-poses", normalize, "--startup-dir",
                                                     dir.Path().string()};
                    args.insert(args.end(), model.make.begin(), model.make.end());
                    args.insert(args.end(), shown[k].begin(), shown[k].end());
                    args.insert(args.end(), {"--export", "model.fm", "--poses", kMocap});
                    batchtest::ProgramResult run = batchtest::RunBatchProgram(args, dir.Path());
                    ASSERT_EQ(run.exitCode, 0) << run.err;
                    std::vector<std::uint8_t> bytes = ReadAllBytes(dir.File("model.fm"));
                    if (first.empty())
                        first = bytes;
                    else
                        EXPECT_TRUE(bytes == first);
                }
            }
        }
    }
}

TEST_F(BatchPipeline, QuickExportTakesMocapFromTheStartupDirectory)
{
    std::filesystem::copy_file(kMocap, dir.File("mocap.spz"));
    batchtest::ProgramResult run = Export({"--export", "quick.fm", "--quick", "--invert-u"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("Reading motion capture data (" + dir.File("mocap.spz") + ")"), std::string::npos);
    FlexModelView model = Walk(dir.File("quick.fm"));
    EXPECT_EQ(model.Header().frameCount, 32);
    EXPECT_TRUE(std::filesystem::exists(dir.File("refskel.bin")));
}

TEST_F(BatchPipeline, AMotionCaptureBecomesTheAnimationInOneRun)
{
    if (!samplemodels::Installed())
        GTEST_SKIP() << samplemodels::MissingReason();
    const std::string capture = samplemodels::Path("BVH/01_01.bvh");
    const std::string poses = dir.File("walk.spz"), out = dir.File("walk.fm");
    batchtest::ProgramResult run = Export({"--convert-bvh", capture, poses, "--step", "8", "--range", "1-400",
                                           "--prefix", "walk", "--export", out, "--poses", poses});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    FlexModelView model = Walk(out);
    ASSERT_EQ(model.Header().frameCount, 50);
    EXPECT_EQ(model.FrameName(0), "walk1");
    EXPECT_EQ(model.FrameName(49), "walk50");

    // The captured walk swings the feet against the pelvis.
    std::map<std::string, std::vector<int>> groups = GroupVertices(kHumanoid);
    double widest = 0.0;
    FlexFrame first = model.Frame(0);
    for (int f = 1; f < 50; ++f) {
        FlexFrame frame = model.Frame(f);
        Point foot0 = Centre(first, groups["left_foot"]), pelvis0 = Centre(first, groups["pelvis"]);
        Point foot = Centre(frame, groups["left_foot"]), pelvis = Centre(frame, groups["pelvis"]);
        widest = std::max(widest, Distance({foot.x - pelvis.x, foot.y - pelvis.y, foot.z - pelvis.z},
                                           {foot0.x - pelvis0.x, foot0.y - pelvis0.y, foot0.z - pelvis0.z}));
    }
    EXPECT_GT(widest, 5.0);

    batchtest::ProgramResult bad = batchtest::RunBatchProgram({"--convert-bvh", dir.File("none.bvh"), poses}, dir.Path());
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_NE(bad.err.find("--convert-bvh: "), std::string::npos) << bad.err;
}

}  // namespace
