/*
 * Checks the decoding of a whole FlexModel image into frames, normals, points and triangles
 * against three references: values worked out by hand from the small fixture, the points the chunk
 * walk gives for a chosen frame, and the OBJ files that fmtoobj writes. The fixture tests build an
 * image in memory, some after changing the model or damaging a chunk, and decode it directly. The
 * last test works on a sample exported once before it runs, and compares decoded numbers as
 * printed text.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "FlexFixture.h"
#include "ProgramRun.h"
#include "ScratchFiles.h"
#include "flexformat/FlexModelFrames.h"
#include "flexformat/FlexNormals.h"
#include "flexformat/FlexQuantise.h"

namespace {

// A failed decode is recorded as a non-fatal failure with its reason and the result is still
// returned, so a caller goes on with whatever was decoded and should assert sizes before indexing.
FlexModelFrames Decode(const std::vector<std::uint8_t>& image)
{
    FlexModelFrames frames;
    std::string reason;
    EXPECT_TRUE(DecodeFlexModelImage(image, frames, reason)) << reason;
    return frames;
}

// The walk with frame `name` chosen: what fmtoobj's /x report shows for it.
FlexWalkResult WalkChoosing(const std::vector<std::uint8_t>& image, const std::string& name)
{
    std::FILE* console = std::fopen("/dev/null", "w");
    FlexWalkResult walk = WalkFlexChunks(image, name, console);
    std::fclose(console);
    return walk;
}

void ExpectPointsEqual(const FlexPointSet& actual, const FlexPointSet& expected)
{
    EXPECT_EQ(actual.origin, expected.origin);
    EXPECT_EQ(actual.direction, expected.direction);
    EXPECT_EQ(actual.up, expected.up);
}

// Points are stored with x negated.
FlexPointSet DecodedIn(const FlexFrame& frame, const FlexPointSet& stored)
{
    // Undoes that sign before the frame's scale and translate are applied: a stored x of -4 in
    // frame 0 (scale 1, translate 10) decodes to 14.
    auto point = [&](const FlexVec3& p) { return DecodeFramePoint(frame, FlexVec3{-p.x, p.y, p.z}); };
    return {point(stored.origin), point(stored.direction), point(stored.up)};
}

}  // namespace

TEST(FlexModelFrames, DecodesEveryFrameWithItsNormalsAndPoints)
{
    flexfixture::Model model = flexfixture::SmallModelWithPoints();
    // Index 200 is not below kFlexNormalCount, and the vertex must then get a zero normal and not
    // a read beyond the table.
    model.frames[1].vertices[2].normalIndex = 200;  // past the table
    std::vector<std::uint8_t> image = flexfixture::Build(model).Image();
    FlexModelFrames decoded = Decode(image);

    EXPECT_EQ(decoded.header.frameCount, 2);
    EXPECT_EQ(decoded.skins, (std::vector<std::string>{"models/player/elf/!skin.m8", "models/player/elf/!skindmg.m8"}));
    ASSERT_EQ(decoded.frames.size(), 2u);
    EXPECT_EQ(decoded.frames[0].name, "stand01");
    EXPECT_EQ(decoded.frames[1].name, "walk1");
    for (std::size_t f = 0; f < 2; ++f) {
        SCOPED_TRACE(f);
        const FlexFrame& stored = model.frames[f];
        const FlexDecodedFrame& frame = decoded.frames[f];
        ASSERT_EQ(frame.positions.size(), 4u);
        for (int v = 0; v < 4; ++v) {
            const FlexVertex& b = stored.vertices[v];
            EXPECT_EQ(frame.positions[v], (FlexVec3{b.x * stored.scale.x + stored.translate.x,
                                                    b.y * stored.scale.y + stored.translate.y,
                                                    b.z * stored.scale.z + stored.translate.z}));
            EXPECT_EQ(frame.normals[v], b.normalIndex < kFlexNormalCount ? kFlexNormals[b.normalIndex] : FlexVec3{});
        }
        // Every frame's points are those the walk hands out when that frame is chosen.
        FlexWalkResult chosen = WalkChoosing(image, frame.name);
        ASSERT_TRUE(chosen.Ok()) << chosen.error;
        ASSERT_EQ(frame.clusters.size(), 3u);
        ASSERT_EQ(frame.references.size(), 7u);
        for (int c = 0; c < kFlexSkeletonClusterCount; ++c)
            ExpectPointsEqual(frame.clusters[c], DecodedIn(stored, chosen.model.SkeletonCluster(c)));
        for (int k = 0; k < kFlexReferenceCount; ++k)
            ExpectPointsEqual(frame.references[k], DecodedIn(stored, chosen.model.Reference(k)));
        // Set k of frame f decodes to (k, 2f, 0) read the plain way; the
        // stored x is negated, so x comes back mirrored about the translate.
        EXPECT_NEAR(frame.references[6].origin.x, 2 * stored.translate.x - 6.0f, 1e-5);
        // y is not mirrored, so it comes back as 2f: 0 in frame 0 and 2 in frame 1. The tolerance
        // allows for the division by scale in the fixture and the multiplication in the decoder.
        EXPECT_NEAR(frame.clusters[2].origin.y, 2.0f * f, 1e-5);
    }
    EXPECT_EQ(decoded.frames[1].normals[2], FlexVec3{});

    FlexVec3 min, max;
    // Bounds takes in both frames. Frame 0 spans x 11 to 20, y -16 to 2, z 1.75 to 6.25; frame 1
    // spans x 2 to 20, y 4 to 22, z 6 to 24.
    ASSERT_TRUE(decoded.Bounds(min, max));
    EXPECT_EQ(min, (FlexVec3{2.0f, -16.0f, 1.75f}));  // frame 1 low in x and z, frame 0 in y
    EXPECT_EQ(max, (FlexVec3{20.0f, 22.0f, 24.0f}));
}

TEST(FlexModelFrames, FansAndStripsBecomeTrianglesOfOneWinding)
{
    FlexModelFrames decoded = Decode(flexfixture::Build(flexfixture::SmallModel()).Image());
    ASSERT_EQ(decoded.nodes.size(), 16u);
    // entry is the position of the corner in its node's vertex list of the glcmds; s and t must be
    // the values stored with that entry, not values looked up by vertex.
    struct Corner {
        int vertex;
        float s, t;
        int entry;
    };
    auto expect = [](const FlexGlTriangle& triangle, std::vector<Corner> corners) {
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(triangle.corners[k].vertex, corners[k].vertex) << "corner " << k;
            EXPECT_EQ(triangle.corners[k].s, corners[k].s) << "corner " << k;
            EXPECT_EQ(triangle.corners[k].t, corners[k].t) << "corner " << k;
            EXPECT_EQ(triangle.corners[k].entry, corners[k].entry) << "corner " << k;
        }
    };
    // Node 0: the fan (0, 1, 2) draws (2, 1, 0).
    ASSERT_EQ(decoded.nodes[0].size(), 1u);
    expect(decoded.nodes[0][0], {{2, 0.75f, 0.125f, 2}, {1, 0.5f, 0.75f, 1}, {0, 0.25f, 0.5f, 0}});
    // Node 1: the strip (0, 1, 2, 3) draws (2, 1, 0) and (1, 2, 3).
    ASSERT_EQ(decoded.nodes[1].size(), 2u);
    expect(decoded.nodes[1][0], {{2, 0.0f, 0.5f, 2}, {1, 0.5f, 0.0f, 1}, {0, 0.0f, 0.0f, 0}});
    // The second triangle runs in ascending order while the first is reversed; a strip flips
    // direction at each step, so this keeps both facing the same way.
    expect(decoded.nodes[1][1], {{1, 0.5f, 0.0f, 1}, {2, 0.0f, 0.5f, 2}, {3, 0.5f, 0.5f, 3}});
    for (int n = 2; n < 16; ++n)
        EXPECT_TRUE(decoded.nodes[n].empty());
}

TEST(FlexModelFrames, EntriesCountOnAcrossTheCommandsOfANode)
{
    flexfixture::Model model = flexfixture::SmallModel();
    // The fan before it takes entries 0 to 2, so this strip has 3 to 5. The vertex indices run
    // downwards (3, 2, 1), so a mix-up of vertex and entry shows.
    model.nodes[0].push_back(flexfixture::Command{3, {{0.1f, 0.2f, 3}, {0.3f, 0.4f, 2}, {0.5f, 0.6f, 1}}});
    FlexModelFrames decoded = Decode(flexfixture::Build(model).Image());
    ASSERT_EQ(decoded.nodes[0].size(), 2u);
    const FlexGlTriangle& second = decoded.nodes[0][1];  // the strip's only triangle: (j + 2, j + 1, j)
    EXPECT_EQ(second.corners[0].vertex, 1);
    EXPECT_EQ(second.corners[0].entry, 5);
    EXPECT_EQ(second.corners[2].vertex, 3);
    EXPECT_EQ(second.corners[2].entry, 3);
}

TEST(FlexModelFrames, FramesBeyondThePointsTheFileHoldsHaveNone)
{
    // A "skeleton" chunk holding frame 0's positions only; no "references".
    flexfixture::Model model = flexfixture::SmallModelWithPoints();
    // Leaves three point sets in the chunk, enough for frame 0. The decode must still succeed, and
    // frame 1 gets an empty list, not zero points.
    model.skeleton.pop_back();
    model.references.clear();
    FlexModelFrames decoded = Decode(flexfixture::Build(model).Image());
    ASSERT_EQ(decoded.frames.size(), 2u);
    EXPECT_EQ(decoded.frames[0].clusters.size(), 3u);
    EXPECT_TRUE(decoded.frames[1].clusters.empty());
    EXPECT_TRUE(decoded.frames[0].references.empty());
}

TEST(FlexModelFrames, ADamagedFileGivesTheWalksReason)
{
    // Each damage function gets a freshly built file. In the first case 4 + 8 skips the command
    // head and the s and t floats, which leads to the vertex index of the first vertex; 9 is
    // beyond the valid 0 to 3.
    struct Case {
        const char* what;
        void (*damage)(flexfixture::File&);
        std::string reason;
    } const cases[] = {
        {"vertex index past the frame",
         [](flexfixture::File& f) { f.PatchInt32("glcmds", 4 + 8, 9); },
         "Vertex index 9 of mesh node 0 is outside the 4 frame vertices"},
        {"no mesh nodes", [](flexfixture::File& f) { f.Remove("mesh nodes"); }, "Missing MESH NODES chunk in model"},
        {"cut short",
         [](flexfixture::File& f) { f.Find("mesh nodes").declaredSize = 100000; },
         "Invalid (too big) chunk size in model"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        flexfixture::File file = flexfixture::Build(flexfixture::SmallModel());
        c.damage(file);
        FlexModelFrames frames;
        std::string reason;
        EXPECT_FALSE(DecodeFlexModelImage(file.Image(), frames, reason));
        EXPECT_EQ(reason, c.reason);
        // The frames chunk comes before glcmds in the image, so a decoder that filled the result
        // as it went would leave frames behind here.
        EXPECT_TRUE(frames.frames.empty());
    }
}

// The sample character exported with the sample animation, read back both
// ways: decoded here and converted by fmtoobj.
class ExportedSampleFrames : public ::testing::Test {
protected:
    // Runs once for the suite, since the export starts another program. humanoid.fm is given as a
    // bare name and lands in the scratch directory, where the test looks for it.
    static void SetUpTestSuite()
    {
        dir_ = std::make_unique<ScratchDirectory>();
        const std::string samples = VARDELIN_SAMPLES_DIR;
        ProgramResult run = RunProgram(VARDELIN_BATCH_PATH,
                                       {"--startup-dir", dir_->Path().string(), "--open", samples + "/humanoid.obj",
                                        "--select-all", "--guess-bindings", "--make-poseable", "--export",
                                        "humanoid.fm", "--poses", samples + "/mocap.spz"},
                                       dir_->Path());
        ASSERT_EQ(run.exitCode, 0) << run.err;
    }
    static void TearDownTestSuite() { dir_.reset(); }

    static std::unique_ptr<ScratchDirectory> dir_;
};

std::unique_ptr<ScratchDirectory> ExportedSampleFrames::dir_;

namespace {

struct ObjLines {
    std::vector<std::string> vertices, textureVertices, faces;
};

ObjLines ReadObj(const std::string& path)
{
    ObjLines lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        // The blank in the prefix keeps vt lines out of the vertex list. Other lines are dropped,
        // and a file that cannot be opened gives three empty lists.
        if (line.rfind("v ", 0) == 0)
            lines.vertices.push_back(line);
        else if (line.rfind("vt ", 0) == 0)
            lines.textureVertices.push_back(line);
        else if (line.rfind("f ", 0) == 0)
            lines.faces.push_back(line);
    }
    return lines;
}

std::string Printed(const char* format, double a, double b, double c = 0)
{
    char text[120];
    std::snprintf(text, sizeof text, format, a, b, c);
    return text;
}

}  // namespace

TEST_F(ExportedSampleFrames, EveryFrameDecodesAsFmToObjWritesIt)
{
    FlexModelFrames decoded = Decode(ReadAllBytes(dir_->File("humanoid.fm")));
    ASSERT_EQ(decoded.frames.size(), 48u);
    ASSERT_EQ(decoded.nodes.size(), 16u);
    const int count = static_cast<int>(decoded.frames.size());
    // Each converted frame costs a run of fmtoobj, so three stand for the rest: 0, 24 and 47.
    for (int f : {0, count / 2, count - 1}) {
        const FlexDecodedFrame& frame = decoded.frames[f];
        SCOPED_TRACE(frame.name);
        ProgramResult convert = RunProgram(FMTOOBJ_PATH, {"/f", frame.name, "humanoid.fm"}, dir_->Path());
        ASSERT_EQ(convert.exitCode, 0) << convert.out;
        ObjLines obj = ReadObj(dir_->File(frame.name + "FFFF.obj"));

        ASSERT_EQ(obj.vertices.size(), frame.positions.size());
        for (std::size_t v = 0; v < frame.positions.size(); ++v) {
            const FlexVec3& p = frame.positions[v];
            // Compared as printed text, which limits the match to the four decimals the OBJ file
            // holds.
            ASSERT_EQ(Printed("v  %8.4f %8.4f %8.4f", p.x, p.y, p.z), obj.vertices[v]) << "vertex " << v;
        }

        // Faces and skin coordinates node by node; a node's texture
        // vertices follow those of the nodes before it.
        std::size_t face = 0;
        int firstTexture = 1;
        for (const std::vector<FlexGlTriangle>& node : decoded.nodes) {
            int entries = 0;
            for (const FlexGlTriangle& triangle : node) {
                ASSERT_LT(face, obj.faces.size());
                std::string line = "f";
                for (const FlexGlCorner& corner : triangle.corners) {
                    line += " " + std::to_string(corner.vertex + 1) + "/" + std::to_string(firstTexture + corner.entry);
                    ASSERT_LT(std::size_t(firstTexture + corner.entry - 1), obj.textureVertices.size());
                    EXPECT_EQ(Printed("vt %8.4f %8.4f", corner.s, corner.t),
                              obj.textureVertices[firstTexture + corner.entry - 1]);
                    // Triangles share entries, so the node's texture vertices are counted by the
                    // highest entry: a four-vertex strip has six corners but entries 0 to 3, and
                    // the next node starts 4 further on.
                    entries = std::max(entries, corner.entry + 1);
                }
                EXPECT_EQ(line, obj.faces[face++]);
            }
            firstTexture += entries;
        }
        // The loop shows that each decoded triangle has a matching face; this shows that the OBJ
        // file has no faces left over.
        EXPECT_EQ(face, obj.faces.size());
    }
    // The export holds points for every frame, and they lie on the body:
    // within the frame's own box, give or take a quantisation step.
    for (const FlexDecodedFrame& frame : decoded.frames) {
        EXPECT_EQ(frame.clusters.size(), 3u);
        EXPECT_EQ(frame.references.size(), 7u);
        FlexVec3 low = frame.positions[0], high = frame.positions[0];
        for (const FlexVec3& p : frame.positions) {
            low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
            high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
        }
        // Vertex coordinates are single bytes, so an axis has 255 steps; the longest axis gives
        // the widest step, used as slack on all three. An extent of 51 allows 0.2.
        const float step = std::max({high.x - low.x, high.y - low.y, high.z - low.z}) / 255.0f;
        for (const std::vector<FlexPointSet>* sets : {&frame.clusters, &frame.references})
            for (const FlexPointSet& set : *sets) {
                // The check covers the origin alone, since the direction and up points mark arms
                // that may reach out of the box.
                const FlexVec3& o = set.origin;
                EXPECT_TRUE(o.x >= low.x - step && o.x <= high.x + step && o.y >= low.y - step &&
                            o.y <= high.y + step && o.z >= low.z - step && o.z <= high.z + step)
                    << frame.name << ": a point at " << o.x << ", " << o.y << ", " << o.z;
            }
    }
}
