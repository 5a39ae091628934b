/*
 * Runs whole exports through the ExportTest fixture and judges them by what lands on disk. A
 * typical test binds boxes to bones, writes a pose file, calls Export and reads "out.fm" back,
 * either decoded through Walk or as raw chunk bytes through ChunkData. Expected values come from
 * the model posed again, from "refskel.bin" beside the output, or from worked numbers. Model and
 * host keep their state between exports inside one test, so tests with several cases must reset
 * what an earlier case changed.
 */
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>

#include "ExportFixture.h"
#include "flexformat/FlexChunkWalk.h"
#include "flexformat/FlexGlCommands.h"
#include "flexformat/FlexQuantise.h"
#include "flexformat/LittleEndian.h"
#include "fmtoobj/FmToObj.h"

namespace {

struct ReadBack {
    std::vector<std::uint8_t> image;
    FlexWalkResult walk;
};

ReadBack Walk(std::vector<std::uint8_t> image, const std::string& frame = kFlexFirstFrameName)
{
    ReadBack back{std::move(image), {}};
    std::FILE* sink = std::tmpfile();
    back.walk = WalkFlexChunks(back.image, frame, sink);
    std::fclose(sink);
    return back;
}

// The data of the first chunk with this name, or an empty span.
std::span<const std::uint8_t> ChunkData(const std::vector<std::uint8_t>& image, const char* ident)
{
    // A header is read only when all 40 of its bytes are there, so an empty image or a short tail
    // ends the search with an empty span. The span points into the image, which must outlive it.
    for (std::size_t at = 0; at + 40 <= image.size();) {
        FlexChunkHeader header = DecodeChunkHeader(image.data() + at);
        if (std::string(header.ident) == ident)
            return {image.data() + at + 40, static_cast<std::size_t>(header.size)};
        at += 40 + header.size;
    }
    return {};
}

std::vector<std::string> ObjFilesIn(const std::string& directory)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory))
        if (entry.path().extension() == ".obj")
            names.push_back(entry.path().filename().string());
    return names;
}

}  // namespace

TEST_F(ExportTest, AnExportedModelReadsBackFrameByFrame)
{
    AddBoundBox(2);   // left calf: mesh node 14
    AddBoundBox(27);  // head: mesh node 15
    WritePoseFile("walk.spz", 3);
    std::vector<Vec3d> jointsBefore;
    for (int j = 0; j < kJointCount; ++j)
        jointsBefore.push_back(JointAt(j));

    Export(PathOf("walk.spz"));
    ASSERT_TRUE(owner.host.messages.empty()) << owner.host.messages.front();
    EXPECT_EQ(owner.logLines.back(), "Flex model generated in '" + PathOf("out.fm") + "'");

    // The user's state is back. (Re-applying the saved pose gives the tip
    // bones their default lengths, a few thousandths off the start pose's.)
    EXPECT_EQ(model->exporting, 0);
    EXPECT_EQ(model->importedModel.enabled, 1);
    for (int j = 0; j < kJointCount; ++j)
        EXPECT_NEAR(Length(Vec3d(JointAt(j)) - jointsBefore[j]), 0.0, 0.01) << j;

    ReadBack back = Walk(ReadBytes("out.fm"));
    ASSERT_TRUE(back.walk.Ok()) << back.walk.error;
    const FlexModelView& view = back.walk.model;
    const FlexHeader& header = view.Header();
    const ModelMesh& imported = model->importedModel.mesh;
    EXPECT_EQ(header.skinWidth, 256);
    EXPECT_EQ(header.skinHeight, 256);
    EXPECT_EQ(header.skinCount, 2);
    EXPECT_EQ(header.vertexCount, 16);
    EXPECT_EQ(header.triangleCount, 24);
    EXPECT_EQ(header.texCoordCount, 16);
    EXPECT_EQ(header.frameCount, 3);
    EXPECT_EQ(header.frameSize, 40 + 4 * 16);
    EXPECT_EQ(header.meshNodeCount, 16);
    // A triangle takes 10 words, one count and three corners of s, t and vertex, and each of the
    // 16 nodes adds a closing word: 240 + 16 = 256.
    EXPECT_EQ(header.glWordCount, 10 * 24 + 16);

    // Every frame decodes to the posed model, mirrored on x, within half a step.
    std::vector<PoseRecord> poses;
    std::string error;
    ASSERT_TRUE(ReadPoseFileRecords(PathOf("walk.spz"), poses, error));
    for (int f = 0; f < 3; ++f) {
        FlexFrame frame = view.Frame(f);
        EXPECT_EQ(view.FrameName(f), "walk" + std::to_string(f + 1));
        model->ApplyPose(poses[f]);
        const ModelMesh& posed = model->generatedModel.mesh;
        for (int v = 0; v < 16; ++v) {
            FlexVec3 decoded = DecodeFrameVertex(frame, v);
            // Rounding to the nearest step is off by at most half the frame's scale on that axis;
            // the extra 1e-4 leaves room for float arithmetic.
            EXPECT_NEAR(decoded.x, -posed.vertices[v].x, 0.5 * frame.scale.x + 1e-4) << f << "/" << v;
            EXPECT_NEAR(decoded.y, posed.vertices[v].y, 0.5 * frame.scale.y + 1e-4) << f << "/" << v;
            EXPECT_NEAR(decoded.z, posed.vertices[v].z, 0.5 * frame.scale.z + 1e-4) << f << "/" << v;
        }
    }
    EXPECT_EQ(imported.vertexCount, 16);

    // Mesh nodes: the calf box in the left leg, the head box in the head,
    // every other node empty with its one closing word.
    std::span<const std::uint8_t> nodes = ChunkData(back.image, "mesh nodes");
    ASSERT_EQ(nodes.size(), 16u * 516u);
    int firstWord = 0;
    for (int n = 0; n < 16; ++n) {
        MeshNode node = DecodeMeshNode(nodes.data() + 516 * n);
        int triangles = 0;
        for (int t = 0; t < 24; ++t)
            triangles += TestFlexBit(node.triangleBits, t);
        // A box has 12 triangles, and both boxes are bound whole to one bone, so nodes 14 and 15
        // share the 24 between them.
        int expectedTriangles = n == 14 || n == 15 ? 12 : 0;
        EXPECT_EQ(triangles, expectedTriangles) << n;
        // The boxes are numbered in the order they were added: triangles 0 to 11 and vertices 0 to
        // 7 belong to the calf, 12 to 23 and 8 to 15 to the head.
        if (n == 14) {
            EXPECT_TRUE(TestFlexBit(node.triangleBits, 0) && TestFlexBit(node.vertexBits, 7));
        }
        if (n == 15) {
            EXPECT_TRUE(TestFlexBit(node.triangleBits, 12) && TestFlexBit(node.vertexBits, 8));
        }
        // The nodes' command lists lie end to end. Nodes 0 to 13 take one word each, so node 14
        // starts at word 14, and its 121 words put node 15 at 135.
        EXPECT_EQ(node.firstGlWord, firstWord) << n;
        EXPECT_EQ(node.glWordCount, 10 * triangles + 1) << n;
        firstWord += node.glWordCount;
    }

    // Skeleton and references carry the positions of "refskel.bin".
    std::vector<std::uint8_t> refskel = ReadBytes("refskel.bin");
    // A record is 4 bytes and then 37 blocks of 36 bytes, 1336 in all, with one record per frame.
    // A block is three points of three floats.
    ASSERT_EQ(refskel.size(), 3u * 1336u);
    std::span<const std::uint8_t> skeleton = ChunkData(back.image, "skeleton");
    ASSERT_GE(skeleton.size(), 20u);
    int counts[3] = {GetInt32LE(skeleton.data() + 8), GetInt32LE(skeleton.data() + 12), GetInt32LE(skeleton.data() + 16)};
    EXPECT_EQ(counts[0], 8);  // the head's 8 vertices
    EXPECT_EQ(counts[1], 0);
    EXPECT_EQ(counts[2], 0);
    // With 8 head vertices and 3 frames this is 20 + 32 + 4 + 324 = 380 bytes; the 324 are three
    // 36-byte blocks for each frame.
    EXPECT_EQ(skeleton.size(), 20u + 4u * 8u + 4u + 108u * 3u);
    std::size_t positions = 20 + 4 * 8 + 4;
    // The chunk packs the chosen blocks without gaps, so block c of a frame is compared with block
    // positionBones[c] of that frame's record. The order of this list is checked as well as the
    // contents.
    const int positionBones[3] = {8, 9, 26};
    for (int f = 0; f < 3; ++f)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(0, std::memcmp(skeleton.data() + positions + 108 * f + 36 * c,
                                     refskel.data() + 1336 * f + 4 + 36 * positionBones[c], 36))
                << f << "/" << c;
    std::span<const std::uint8_t> references = ChunkData(back.image, "references");
    ASSERT_EQ(references.size(), 8u + 252u * 3u);
    const int referenceBones[7] = {14, 20, 3, 7, 21, 22, 24};
    for (int f = 0; f < 3; ++f)
        for (int k = 0; k < 7; ++k)
            EXPECT_EQ(0, std::memcmp(references.data() + 8 + 252 * f + 36 * k,
                                     refskel.data() + 1336 * f + 4 + 36 * referenceBones[k], 36))
                << f << "/" << k;
    // Quantised reference points are whole numbers with x negated.
    float x = GetFloat32LE(refskel.data() + 4 + 36 * 8);
    EXPECT_EQ(x, std::trunc(x));
    EXPECT_LE(x, 0.0f);
}

TEST_F(ExportTest, TheConverterReadsAnExportedModel)
{
    AddBoundBox(2);
    AddBoundBox(27);
    WritePoseFile("walk.spz", 3);
    Export(PathOf("walk.spz"));
    ASSERT_TRUE(owner.host.messages.empty());

    std::filesystem::path previous = std::filesystem::current_path();
    // The working directory belongs to the whole process, so it is put back before the checks and
    // later tests do not inherit it.
    std::filesystem::current_path(Directory());
    std::string input = PathOf("out.fm");
    const char* argv[] = {"fmtoobj", "/f", "walk2", "/p", "/x", input.c_str()};
    std::FILE* console = std::tmpfile();
    int code = RunFmToObj(6, const_cast<char**>(argv), console);
    std::fclose(console);
    std::filesystem::current_path(previous);
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(ObjFilesIn(Directory()).empty());
}

TEST_F(ExportTest, QuickExportStopsAt32Frames)
{
    AddBoundBox(2);
    ExportSettings quick;
    quick.quickExport = 1;
    // Quick export is checked on both sides of its limit: 100 poses are cut to 32 frames ending in
    // "walk32", while 20 poses all come through.
    for (auto [records, frames] : {std::pair{100, 32}, std::pair{20, 20}}) {
        WritePoseFile("many.spz", records);
        Export(PathOf("many.spz"), quick);
        ReadBack back = Walk(ReadBytes("out.fm"));
        ASSERT_TRUE(back.walk.Ok()) << back.walk.error;
        EXPECT_EQ(back.walk.model.Header().frameCount, frames);
        EXPECT_EQ(back.walk.model.FrameName(frames - 1), "walk" + std::to_string(frames));
    }
}

TEST_F(ExportTest, TextureCoordinatesBecomeSkinPixels)
{
    AddBoundBox(2);
    ModelMesh& mesh = model->importedModel.mesh;
    mesh.texCoords[0] = {1.0f, 0.0f, 0};
    mesh.texCoords[1] = {0.25f, 0.5f, 0};
    WritePoseFile("one.spz", 1);

    // Reads the file afresh on each call, so it reflects the latest export. An entry is two 16-bit
    // values, s then t, and they are returned by value because the image dies with the call.
    auto stCoord = [&](int i) {
        std::vector<std::uint8_t> image = ReadBytes("out.fm");
        std::span<const std::uint8_t> data = ChunkData(image, "st coord");
        return std::pair{GetInt16LE(data.data() + 4 * i), GetInt16LE(data.data() + 4 * i + 2)};
    };
    Export(PathOf("one.spz"));
    // The results fit a scale of 255 with rounding to nearest: 1.0 gives 255, 0.25 gives 63.75 and
    // so 64, and 0.5 gives 127.5 and so 128.
    EXPECT_EQ(stCoord(0), (std::pair<std::int16_t, std::int16_t>{255, 0}));
    EXPECT_EQ(stCoord(1), (std::pair<std::int16_t, std::int16_t>{64, 128}));

    ExportSettings invertU;
    invertU.invertU = 1;
    Export(PathOf("one.spz"), invertU);
    // Turned over, 0.25 becomes 0.75, and 0.75 * 255 = 191.25 is stored as 191; t is untouched.
    EXPECT_EQ(stCoord(1), (std::pair<std::int16_t, std::int16_t>{191, 128}));
    // The drawing command of a corner using coordinate 1 carries 191 / 256.
    ReadBack back = Walk(ReadBytes("out.fm"));
    ASSERT_TRUE(back.walk.Ok());
    // Without this flag the test would pass when no command used vertex 1.
    bool seen = false;
    ForEachGlCommand(back.walk.model.CommandList(14), [&](const FlexGlCommand& command) {
        for (int k = 0; k < command.VertexCount(); ++k)
            if (command.Vertex(k).vertex == 1) {
                EXPECT_FLOAT_EQ(command.Vertex(k).s, 191.0f / 256.0f);
                seen = true;
            }
    });
    EXPECT_TRUE(seen);

    // One coordinate above 1 means they are all pixels already: none is scaled.
    mesh.texCoords[2] = {1.5f, 3.75f, 0};
    Export(PathOf("one.spz"));
    // Pixel values lose their fraction rather than being rounded: 0.25 and 0.5 become 0, and 3.75
    // becomes 3.
    EXPECT_EQ(stCoord(1), (std::pair<std::int16_t, std::int16_t>{0, 0}));
    EXPECT_EQ(stCoord(2), (std::pair<std::int16_t, std::int16_t>{1, 3}));
}

TEST_F(ExportTest, TextureCoordinatesBeyondAnInt16AreClampedAlikeInBothChunks)
{
    AddBoundBox(2);
    ModelMesh& mesh = model->importedModel.mesh;
    const TexCoord fraction = mesh.texCoords[2];
    WritePoseFile("one.spz", 1);
    const float nan = std::nanf("");
    struct Case {
        const char* name;
        TexCoord coord;  // of vertex 1
        bool pixels;     // coordinate 2 above 1 makes them all pixels
        int invertU;
        std::int16_t s, t;
    };
    // Values past the 16-bit range stop at its ends, and a NaN becomes 0. Turning -1e10 over gives
    // a huge positive value, hence 32767. The plain 0.1 becomes 25.5 and rounds to 26.
    const Case cases[] = {
        {"far below, as fractions", {-1e10f, 0.1f, 0}, false, 0, -32768, 26},
        {"far below, turned over", {-1e10f, 0.1f, 0}, false, 1, 32767, 26},
        {"far above, as pixels", {1e10f, 40000.0f, 0}, true, 0, 32767, 32767},
        {"not a number", {nan, -40000.0f, 0}, true, 0, 0, -32768},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mesh.texCoords[1] = c.coord;
        mesh.texCoords[2] = c.pixels ? TexCoord{1.5f, 3.75f, 0} : fraction;
        ExportSettings settings;
        settings.invertU = c.invertU;
        Export(PathOf("one.spz"), settings);
        std::vector<std::uint8_t> image = ReadBytes("out.fm");
        std::span<const std::uint8_t> st = ChunkData(image, "st coord");
        ASSERT_GE(st.size(), 8u);
        EXPECT_EQ(GetInt16LE(st.data() + 4), c.s);
        EXPECT_EQ(GetInt16LE(st.data() + 6), c.t);
        // Every drawing command corner of vertex 1 carries the same pixels.
        ReadBack back = Walk(image);
        ASSERT_TRUE(back.walk.Ok()) << back.walk.error;
        int seen = 0;
        ForEachGlCommand(back.walk.model.CommandList(14), [&](const FlexGlCommand& command) {
            for (int k = 0; k < command.VertexCount(); ++k)
                if (command.Vertex(k).vertex == 1) {
                    // Equality is exact here: dividing a 16-bit whole number by 256 only changes a
                    // float's exponent, so multiplying back loses nothing.
                    EXPECT_EQ(command.Vertex(k).s * 256.0f, float(c.s));
                    EXPECT_EQ(command.Vertex(k).t * 256.0f, float(c.t));
                    ++seen;
                }
        });
        EXPECT_GT(seen, 0);
    }
}

TEST_F(ExportTest, TextureIndicesThatNameNoCoordinateAreWrittenAsZero)
{
    AddBoundBox(2);
    ModelMesh& mesh = model->importedModel.mesh;
    WritePoseFile("one.spz", 1);
    struct Case {
        const char* name;
        int index;
    };
    const Case cases[] = {
        {"an OBJ corner written 7//2", -1},
        {"an MD2 corner one past the last coordinate", mesh.texCoordCount},
        {"far past the last", 30000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mesh.texFaces[2] = c.index;
        // Lines from an earlier case would satisfy the search below.
        owner.logLines.clear();
        Export(PathOf("one.spz"));
        std::vector<std::uint8_t> image = ReadBytes("out.fm");
        std::span<const std::uint8_t> tris = ChunkData(image, "tris");
        ASSERT_GE(tris.size(), 12u);
        // A triangle record is 12 bytes, three vertex indices and then three texture indices.
        // Corner 2 of triangle 0 is found at byte 8, the second texture slot, so corners are not
        // stored in the mesh's order.
        EXPECT_EQ(GetInt16LE(tris.data() + 8), 0);
        EXPECT_NE(std::find(owner.logLines.begin(), owner.logLines.end(),
                            "1 triangle corners name no texture coordinate; they use texture coordinate 0."),
                  owner.logLines.end());
    }
}

TEST_F(ExportTest, RefusalsWriteNothingAndRestoreTheModel)
{
    AddBoundBox(2);
    WritePoseFile("v3.spz", 2, 3);
    WritePoseFile("walk.spz", 2);
    struct Case {
        const char* name;
        std::function<void()> run;
        std::vector<std::string> messages;
    } cases[] = {
        {"cancelled output dialog",
         [&] {
             FlexExporter exporter(*model, owner, {0, 0, 0, Directory()});
             std::string pose = PathOf("walk.spz");
             exporter.Export(&pose);
         },
         {}},
        {"cancelled pose dialog",
         [&] {
             // The output name is answered, and the null pose makes the exporter ask for a pose
             // file, for which nothing is queued.
             owner.host.saveFileAnswers.push_back(PathOf("out.fm"));
             FlexExporter exporter(*model, owner, {0, 0, 0, Directory()});
             exporter.Export(nullptr);
         },
         {}},
        {"version 3", [&] { Export(PathOf("v3.spz")); },
         {"Can't read animations from '" + PathOf("v3.spz") + "' - export aborted."}},
        {"missing pose file", [&] { Export(PathOf("none.spz")); },
         {"Can't read animations from '" + PathOf("none.spz") + "' - export aborted."}},
        {"output in a missing directory",
         [&] {
             owner.host.saveFileAnswers.push_back(PathOf("no/such/dir/out.fm"));
             FlexExporter exporter(*model, owner, {0, 0, 0, Directory()});
             std::string pose = PathOf("walk.spz");
             exporter.Export(&pose);
         },
         {"Can't create output file - export aborted."}},
    };
    for (const Case& c : cases) {
        // Leftovers would leak into the next case: old messages would spoil the comparison, and an
        // answer that was never used would be taken by a later dialog.
        owner.host.messages.clear();
        owner.host.saveFileAnswers.clear();
        c.run();
        EXPECT_EQ(owner.host.messages, c.messages) << c.name;
        EXPECT_FALSE(std::filesystem::exists(PathOf("out.fm"))) << c.name;
        EXPECT_EQ(model->exporting, 0) << c.name;
        EXPECT_EQ(model->importedModel.enabled, 1) << c.name;
    }

    // A model that cannot be made poseable asks nothing and writes nothing.
    owner.poseable = false;
    // Earlier cases have already recorded requests, so the list must be emptied for the last check
    // to mean anything.
    owner.host.saveFileRequests.clear();
    Export(PathOf("walk.spz"));
    EXPECT_FALSE(std::filesystem::exists(PathOf("out.fm")));
    EXPECT_TRUE(owner.host.saveFileRequests.empty());
}
