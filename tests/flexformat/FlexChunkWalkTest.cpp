/*
 * Checks the walk over a model image's chunks, both by the result it returns and by the text it
 * prints. Most tests build a small valid model, change one thing in its chunk list or bytes, turn
 * it into an image and pass that to Walk, which catches the console text in a temporary file.
 * Since only one thing differs from a valid model, the exact error text shows which check refused
 * it. A successful result still reads from the image, so the tests keep the image in a variable
 * while they use the model.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "FlexFixture.h"
#include "flexformat/FlexChunkWalk.h"
#include "flexformat/FlexGlCommands.h"

namespace {

// What one walk gave: its result, which refers to the caller's image, and its own copy of the
// printed text.
struct Walked {
    FlexWalkResult result;
    std::string console;
};

// Walks the image with the console captured. The image must outlive the result.
Walked Walk(const std::vector<std::uint8_t>& image, const std::string& frameName = kFlexFirstFrameName)
{
    std::FILE* console = std::tmpfile();
    Walked walked{WalkFlexChunks(image, frameName, console), {}};
    // The stream still stands at the end of what the walk wrote, so its position is the length of
    // the text. It must be taken before the rewind, which is also needed to switch the stream from
    // writing to reading.
    long size = std::ftell(console);
    std::rewind(console);
    walked.console.resize(static_cast<std::size_t>(size));
    // A walk that printed nothing skips the read. A short read drops the text, so that no test
    // compares part of it.
    if (size > 0 && std::fread(walked.console.data(), 1, walked.console.size(), console) != walked.console.size())
        walked.console.clear();
    std::fclose(console);
    return walked;
}

}  // namespace

TEST(FlexChunkWalk, PrintsEveryChunkAndTheHeaderAndChoosesTheFirstFrame)
{
    std::vector<std::uint8_t> image = flexfixture::Build(flexfixture::SmallModel()).Image();
    Walked w = Walk(image);
    ASSERT_TRUE(w.result.Ok()) << w.result.error;
    // The whole text is compared, so order and spacing count too. The lengths follow from the
    // header's counts: 2 frames of 56 bytes make 112, 39 glcmds of 4 bytes make 156, and 16 mesh
    // nodes of 516 bytes make 8256.
    EXPECT_EQ(w.console,
              "header                           version 2, length 40 bytes.\n"
              "    Skins are 256 x 256 pixels.\n"
              "    2 skins identified.\n"
              "    2 animation frames, size 56 each.\n"
              "    4 3D vertices, 4 texture verteces, and 39 glcmds.\n"
              "    2 triangles, 16 mesh nodes.\n"
              "skin                             version 1, length 128 bytes.\n"
              "st coord                         version 1, length 16 bytes.\n"
              "tris                             version 1, length 24 bytes.\n"
              "frames                           version 1, length 112 bytes.\n"
              "    searching for frame 'stand01'...\n"
              "glcmds                           version 1, length 156 bytes.\n"
              "mesh nodes                       version 3, length 8256 bytes.\n");
    const FlexModelView& model = w.result.model;
    EXPECT_EQ(model.Layout().frameName, "stand01");
    EXPECT_EQ(model.Layout().frameIndex, 0);
    // The header is the first chunk, so its data starts right after its own 40-byte chunk header.
    EXPECT_EQ(model.Layout().headerData.offset, 40u);
    EXPECT_FALSE(model.HasReferences());
    EXPECT_FALSE(model.HasSkeleton());

    // Collecting the heads also proves how often the callback ran: exactly once, for a command
    // with head 4.
    std::vector<std::int32_t> heads;
    ForEachGlCommand(model.CommandList(1), [&](const FlexGlCommand& c) {
        heads.push_back(c.head);
        EXPECT_EQ(c.Vertex(3).vertex, 3);
    });
    EXPECT_EQ(heads, std::vector<std::int32_t>{4});
}

TEST(FlexChunkWalk, ChosenFrameSelectsItsSkeletonAndReferencePositions)
{
    // The two frames carry different points here, so a lookup that used the wrong frame index
    // would show. "walk1" is the second frame, index 1.
    flexfixture::Model model = flexfixture::SmallModelWithPoints();
    std::vector<std::uint8_t> image = flexfixture::Build(model).Image();
    Walked w = Walk(image, "walk1");
    ASSERT_TRUE(w.result.Ok()) << w.result.error;
    EXPECT_EQ(w.result.model.Layout().frameIndex, 1);
    EXPECT_EQ(w.result.model.Reference(6).up, model.references[1][6].up);
    EXPECT_EQ(w.result.model.SkeletonCluster(2).origin, model.skeleton[1][2].origin);

    // Before "frames" the frame index is 0; "skeleton" without positions has none.
    flexfixture::File file = flexfixture::Build(model);
    // Copied before the removal, then put back right after "header" and so ahead of "frames".
    flexfixture::Chunk references = file.Find("references");
    file.Remove("references");
    file.chunks.insert(file.chunks.begin() + 1, references);
    file.PatchInt32("skeleton", 8 + 4 * 3 + 4 * 4, 0);
    // This replaces the bytes that the earlier result refers to, so that result must not be used
    // again before the next walk overwrites it.
    image = file.Image();
    w = Walk(image, "walk1");
    ASSERT_TRUE(w.result.Ok()) << w.result.error;
    // "walk1" is still asked for, but the references were met before the search for it, so they
    // come from frame 0.
    EXPECT_EQ(w.result.model.Reference(0).origin, model.references[0][0].origin);
    EXPECT_FALSE(w.result.model.HasSkeleton());
}

TEST(FlexChunkWalk, UnrecognisedChunkIsReportedAndSkipped)
{
    flexfixture::File file = flexfixture::Build(flexfixture::SmallModel());
    // Goes between "skin" and "st coord". Finding "st coord" straight after the warning proves
    // that exactly the 12 data bytes were passed over.
    file.chunks.insert(file.chunks.begin() + 2, flexfixture::Chunk{"normals", 7, std::vector<std::uint8_t>(12, 0xAB), {}});
    std::vector<std::uint8_t> image = file.Image();
    Walked w = Walk(image);
    EXPECT_TRUE(w.result.Ok()) << w.result.error;
    EXPECT_NE(w.console.find("normals                          version 7, length 12 bytes.\n"
                             "WARNING: Unrecognized chunk identifier: normals\n"
                             "st coord "),
              std::string::npos)
        << w.console;
}

// A declaredSize replaces only the length written in the chunk header; the data keeps its real
// size. 8257 is one byte more than the mesh nodes hold, and the unknown chunk declares 5 bytes but
// has 4, so the limit applies whatever the name. The empty second "header" also has a wrong
// version, yet the size error must win.
TEST(FlexChunkWalk, RejectsBadChunkSizes)
{
    struct Case {
        const char* what;
        void (*change)(flexfixture::File&);
        const char* error;
    };
    const Case cases[] = {
        {"last chunk longer than the rest of the file",
         [](flexfixture::File& f) { f.Find("mesh nodes").declaredSize = 8257; }, "Invalid (too big) chunk size in model"},
        {"unknown last chunk longer than the file",
         [](flexfixture::File& f) { f.chunks.push_back({"extra", 1, {1, 2, 3, 4}, 5}); },
         "Invalid (too big) chunk size in model"},
        {"zero size, checked before the name",
         [](flexfixture::File& f) { f.chunks.insert(f.chunks.begin() + 1, {"header", 9, {}, {}}); },
         "Invalid (<=0) chunk size in model"},
        {"negative size", [](flexfixture::File& f) { f.Find("skin").declaredSize = -128; },
         "Invalid (<=0) chunk size in model"},
    };
    for (const Case& c : cases) {
        flexfixture::File file = flexfixture::Build(flexfixture::SmallModel());
        c.change(file);
        std::vector<std::uint8_t> image = file.Image();
        EXPECT_EQ(Walk(image).result.error, c.error) << c.what;
    }

    // Trailing bytes too few for a chunk header are refused, not read past.
    std::vector<std::uint8_t> image = flexfixture::Build(flexfixture::SmallModel()).Image();
    // One byte short of the 40 a chunk header takes.
    image.resize(image.size() + 39, 0);
    EXPECT_EQ(Walk(image).result.error, "Incomplete chunk header at the end of model");
}

TEST(FlexChunkWalk, EachKnownChunkChecksItsVersion)
{
    const std::pair<const char*, const char*> cases[] = {
        {"header", "Invalid HEADER chunk version number"},
        {"skin", "Invalid SKIN chunk version number"},
        {"st coord", "Invalid ST COORD chunk version number"},
        {"tris", "Invalid TRIS chunk version number"},
        {"frames", "Invalid FRAMES chunk version number"},
        {"glcmds", "Invalid GLCMDS chunk version number"},
        {"mesh nodes", "Invalid MESH NODES chunk version number"},
        {"skeleton", "Invalid SKELETON chunk version number"},
        {"references", "Invalid REFERENCES chunk version number"},
    };
    // The model with points is used because the plain one lacks "skeleton" and "references".
    // Raising a version by one leaves sizes and order valid, so only the version check can fail.
    for (const auto& [ident, error] : cases) {
        flexfixture::File file = flexfixture::Build(flexfixture::SmallModelWithPoints());
        file.Find(ident).version += 1;
        std::vector<std::uint8_t> image = file.Image();
        EXPECT_EQ(Walk(image).result.error, error) << ident;
    }
    // Names are compared case-sensitively: "Header" is just unknown.
    flexfixture::File file = flexfixture::Build(flexfixture::SmallModel());
    // Version 5 would be refused if this were taken for the real header, which has version 2.
    file.chunks.push_back({"Header", 5, std::vector<std::uint8_t>(40, 0), {}});
    std::vector<std::uint8_t> image = file.Image();
    EXPECT_TRUE(Walk(image).result.Ok());
}

TEST(FlexChunkWalk, MissingRequiredChunksAndUnknownFramesAreFatal)
{
    const std::pair<const char*, const char*> missing[] = {
        {"header", "Missing HEADER chunk in model"},
        {"frames", "Missing FRAMES chunk in model"},
        {"glcmds", "Missing GLCMDS chunk in model"},
        {"mesh nodes", "Missing MESH NODES chunk in model"},
    };
    for (const auto& [ident, error] : missing) {
        flexfixture::File file = flexfixture::Build(flexfixture::SmallModel());
        file.Remove(ident);
        // Without "header", "frames" cannot be read at all.
        if (std::string(ident) == "header")
            file.Remove("frames");
        std::vector<std::uint8_t> image = file.Image();
        EXPECT_EQ(Walk(image).result.error, error) << ident;
    }

    flexfixture::File file = flexfixture::Build(flexfixture::SmallModel());
    // Exchanges "header" with "frames", the fifth chunk, so that both are present but in the wrong
    // order.
    std::swap(file.chunks[0], file.chunks[4]);
    std::vector<std::uint8_t> image = file.Image();
    EXPECT_EQ(Walk(image).result.error, "FRAMES chunk comes before the HEADER chunk");

    image = flexfixture::Build(flexfixture::SmallModel()).Image();
    // Differs from "stand01" only in case, so frame names must match exactly. The search line is
    // printed even though the search fails.
    Walked w = Walk(image, "Stand01");
    EXPECT_EQ(w.result.error, "No such frame name!");
    EXPECT_NE(w.console.find("    searching for frame 'Stand01'...\n"), std::string::npos);
    // An empty image counts as having no chunks, not as having an incomplete chunk header. The
    // temporary image lives until the comparison is done, which is enough for reading the error.
    EXPECT_EQ(Walk({}).result.error, "Missing HEADER chunk in model");
}

// Found by fuzzing: chunk names (and the first frame's name) went to the
// console as they stood, so a file could forge lines such as "Wrote: ..." or
// send terminal escape sequences. Control characters now show as '_'.
TEST(FlexChunkWalk, ControlCharactersInNamesFromTheFileShowAsUnderscores)
{
    std::ifstream in(VARDELIN_FIXTURES_DIR "/fuzz/fm-line-break-in-chunk-name.fm", std::ios::binary);
    std::vector<std::uint8_t> forged{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // A file that can't be opened gives an empty vector; without this check the test for the
    // forged line's absence would pass on it.
    ASSERT_EQ(forged.size(), 142u);
    Walked w = Walk(forged);
    EXPECT_FALSE(w.result.Ok());
    EXPECT_EQ(w.console.find("\nWrote: "), std::string::npos) << w.console;
    // rfind with position 0 can match only at the start, so this asks whether the text begins with
    // the cleaned name.
    EXPECT_EQ(w.console.rfind("heade_Wrote: ", 0), 0u) << w.console;

    flexfixture::Model model = flexfixture::SmallModel();
    // The escape byte and the line break each become one '_', while the printable "[2J" stays. No
    // frame name is passed to Walk, so the name it prints is the one from the file.
    SetFlexText(model.frames[0].name, kFlexFrameNameSize, "\x1b[2J\nstand");
    std::vector<std::uint8_t> image = flexfixture::Build(model).Image();
    Walked escaped = Walk(image);
    ASSERT_TRUE(escaped.result.Ok()) << escaped.result.error;
    EXPECT_NE(escaped.console.find("    searching for frame '_[2J_stand'...\n"), std::string::npos) << escaped.console;
    // Only the printed text is cleaned; the layout keeps the name's original bytes.
    EXPECT_EQ(escaped.result.model.Layout().frameName, "\x1b[2J\nstand");
}
