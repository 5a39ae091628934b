/*
 * Checks that the frame names of a FlexModel can be listed from disk even though importing any of
 * those frames is refused. FlexFile assembles a small valid model in memory, and PutInt32 then
 * overwrites a single size or count to damage it. Each damaged buffer is written to a scratch
 * folder and handed to ListFlexFrames, which must return -1, give the exact reason and leave no
 * names. The patch offsets hold only while Build writes the header chunk first and the skin chunk
 * second.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ImportFiles.h"
#include "ScratchFiles.h"
#include "flexformat/FlexFormat.h"
#include "mesh/MeshReaders.h"
#include "mesh/ModelMesh.h"


namespace {

using Buffer = std::vector<std::uint8_t>;

FlexFrame Frame(const std::string& name, int vertexCount)
{
    FlexFrame frame;
    SetFlexText(frame.name, kFlexFrameNameSize, name.c_str());
    frame.vertices.resize(std::size_t(vertexCount));
    return frame;
}

// A FlexModel with the given chunks after the header: "skin", "frames" (the
// three frames) and any extra chunk idents, in order.
struct FlexFile {
    std::vector<std::string> frameNames{"stand", "walk1", "walk2"};
    int vertexCount = 3;
    std::string firstIdent = "header";
    bool withFrames = true;

    Buffer Build() const
    {
        FlexHeader header;
        header.vertexCount = vertexCount;
        // A frame is 40 bytes of frame header plus 4 bytes per vertex, so 3 vertices give 52. The
        // frames chunk below takes its size from this: 3 * 52 = 156 bytes.
        header.frameSize = 40 + 4 * vertexCount;
        header.frameCount = int(frameNames.size());
        Buffer out;
        AppendChunkHeader(out, firstIdent.c_str(), 2, kFlexHeaderSize);
        AppendFlexHeader(out, header);
        AppendChunkHeader(out, "skin", 1, 64);
        out.resize(out.size() + 64, 0);
        if (withFrames) {
            AppendChunkHeader(out, "frames", 1, header.frameSize * header.frameCount);
            for (const std::string& name : frameNames)
                AppendFlexFrame(out, Frame(name, vertexCount));
        }
        AppendChunkHeader(out, "glcmds", 1, 4);
        out.resize(out.size() + 4, 0);
        return out;
    }
};

void PutInt32(Buffer& bytes, std::size_t at, std::int32_t value)
{
    // Shifting an unsigned value writes negative numbers as two's complement, low byte first: -40
    // becomes D8 FF FF FF. The four bytes must already exist, since nothing here grows the buffer.
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = std::uint8_t(static_cast<std::uint32_t>(value) >> (8 * i));
}

constexpr std::size_t kHeaderSizeField = 36;      // size of the "header" chunk
constexpr std::size_t kFrameSizeField = 40 + 8;   // frameSize in the header data
constexpr std::size_t kFrameCountField = 40 + 32;
// The header chunk takes 40 bytes of chunk header and 40 of data, so the skin chunk starts at 80.
constexpr std::size_t kSkinSizeField = 80 + 36;

}  // namespace

TEST(FlexFrameList, ListsEveryFrameButNoFrameIsImported)
{
    ScratchDirectory folder;
    const std::string path = folder.Write("model.fm", FlexFile{}.Build());
    std::vector<std::string> names{"stale"};
    std::string reason;
    ASSERT_EQ(ListFlexFrames(path, names, &reason), 3) << reason;
    EXPECT_EQ(names, (std::vector<std::string>{"stand", "walk1", "walk2"}));

    auto mesh = std::make_unique<ModelMesh>();
    // A count the model does not have (it has 3), so a refused read that still changed the mesh
    // would show.
    mesh->vertexCount = 5;
    for (const std::string& name : names) {
        EXPECT_EQ(ReadFlexFrame(*mesh, path, &name, &reason), -1);
        EXPECT_FALSE(reason.empty());
    }
    EXPECT_EQ(mesh->vertexCount, 5);
}

TEST(FlexFrameList, FilesWhoseChunksDoNotLeadToTheFramesCannotBeListed)
{
    struct Case {
        const char* name;
        Buffer file;
        std::string reason;
    };
    FlexFile notHeader;
    notHeader.firstIdent = "skin";
    FlexFile noFrames;
    noFrames.withFrames = false;
    Buffer shortHeader = FlexFile{}.Build();
    PutInt32(shortHeader, kHeaderSizeField, 39);
    Buffer skinPastEnd = FlexFile{}.Build();
    PutInt32(skinPastEnd, kSkinSizeField, 1 << 30);
    Buffer negativeSkin = FlexFile{}.Build();
    // The skin data starts at 120, so a size of -40 leads back to the skin's own chunk header at
    // 80. A walk that checked only the upper bound would go round there without end.
    PutInt32(negativeSkin, kSkinSizeField, -40);
    Buffer framesPastEnd = FlexFile{}.Build();
    // Only the count in the header changes; the frames chunk still claims 156 bytes. 1000 frames
    // of 52 bytes need 52000, so the chunk size alone cannot reveal this case.
    PutInt32(framesPastEnd, kFrameCountField, 1000);
    Buffer tinyFrames = FlexFile{}.Build();
    PutInt32(tinyFrames, kFrameSizeField, 0);
    Buffer negativeFrames = FlexFile{}.Build();
    PutInt32(negativeFrames, kFrameCountField, -3);

    const Case cases[] = {
        {"empty file", {}, "the first chunk is not \"header\""},
        {"first chunk not header", notHeader.Build(), "the first chunk is not \"header\""},
        {"header chunk too short", shortHeader, "the header chunk is too short or runs past the end of the file"},
        {"no frames chunk", noFrames.Build(), "no \"frames\" chunk"},
        {"chunk past the end", skinPastEnd, "chunk \"skin\" runs past the end of the file"},
        {"negative chunk size", negativeSkin, "chunk \"skin\" runs past the end of the file"},
        {"frames past the end", framesPastEnd, "frames run past the end of the file"},
        {"frame size below a frame header", tinyFrames, "frame size 0 is below the 40 bytes of a frame header"},
        {"negative frame count", negativeFrames, "negative frame count"},
    };
    ScratchDirectory folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> names{"stale"};
        std::string reason;
        EXPECT_EQ(ListFlexFrames(folder.Write("model.fm", c.file), names, &reason), -1);
        EXPECT_EQ(reason, c.reason);
        EXPECT_TRUE(names.empty());
    }
}
