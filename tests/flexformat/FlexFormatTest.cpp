/*
 * Pins the on-disk bytes of the FlexModel records and the way the writer patches them. The format
 * tests append records to a byte vector, check sizes and chosen bytes, then decode the same bytes
 * and compare the fields, so a layout change made alike in encoder and decoder shows up in the
 * pinned bytes. The writer tests go through a stdio stream: headers go out with provisional
 * counts, the data follows, and the headers are rewritten once the sizes are known.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "flexformat/FlexFormat.h"
#include "flexformat/FlexWriter.h"

namespace {

// Reads the stream from its start up to the current position, so call it with the position at the
// end of the file; it leaves the position there again.
std::vector<std::uint8_t> Contents(std::FILE* file)
{
    std::fflush(file);
    long end = std::ftell(file);
    std::rewind(file);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(end));
    EXPECT_EQ(std::fread(bytes.data(), 1, bytes.size(), file), bytes.size());
    std::fseek(file, end, SEEK_SET);
    return bytes;
}

}  // namespace

TEST(FlexFormat, ChunkHeaderIsZeroFilledNameThenLittleEndianVersionAndSize)
{
    std::vector<std::uint8_t> bytes;
    // 8256 is 0x2040, so the low byte 0x40 comes first; it is also 16 mesh nodes of 516 bytes.
    AppendChunkHeader(bytes, "mesh nodes", 3, 8256);
    ASSERT_EQ(bytes.size(), 40u);
    EXPECT_EQ(std::memcmp(bytes.data(), "mesh nodes", 10), 0);
    for (std::size_t i = 10; i < 32; ++i)
        EXPECT_EQ(bytes[i], 0) << "byte " << i;
    EXPECT_EQ((std::vector<std::uint8_t>(bytes.begin() + 32, bytes.end())),
              (std::vector<std::uint8_t>{3, 0, 0, 0, 0x40, 0x20, 0, 0}));

    // A longer name keeps 31 characters and its terminator.
    std::vector<std::uint8_t> longName;
    AppendChunkHeader(longName, "abcdefghijklmnopqrstuvwxyz0123456", 1, 1);
    EXPECT_EQ(longName[30], '4');
    EXPECT_EQ(longName[31], 0);
    EXPECT_STREQ(DecodeChunkHeader(longName.data()).ident, "abcdefghijklmnopqrstuvwxyz01234");
}

TEST(FlexFormat, TextFieldsAreTerminatedAndZeroFilled)
{
    FlexFrame frame;
    // Filled with a non-zero byte first, so the terminator at index 15 must come from SetFlexText
    // and not from a zeroed frame.
    std::memset(frame.name, 'x', sizeof frame.name);
    SetFlexText(frame.name, kFlexFrameNameSize, "fifteen_chars15");
    EXPECT_EQ(std::string(frame.name, 15), "fifteen_chars15");
    EXPECT_EQ(frame.name[15], '\0');

    std::vector<std::uint8_t> skins;
    AppendTextField(skins, "models/player/elf/!skin.m8", kFlexSkinNameSize);
    ASSERT_EQ(skins.size(), 64u);
    EXPECT_EQ(GetFlexText(skins.data(), 64), "models/player/elf/!skin.m8");
    for (std::size_t i = 26; i < 64; ++i)
        EXPECT_EQ(skins[i], 0) << "byte " << i;

    // A field without a terminator is read within its width.
    const std::uint8_t full[16] = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M', 'N', 'O', 'P'};
    EXPECT_EQ(GetFlexText(full, 16), "ABCDEFGHIJKLMNOP");
}

TEST(FlexFormat, RecordsRoundTripThroughTheirBytes)
{
    // 56 is the frame size for 4 vertices: 12 bytes of scale, 12 of translate, 16 of name and 4
    // for each vertex.
    FlexHeader header{256, 256, 56, 2, 4, 5, 6, 39, 2, 16};
    std::vector<std::uint8_t> bytes;
    AppendFlexHeader(bytes, header);
    ASSERT_EQ(bytes.size(), 40u);
    EXPECT_EQ(bytes[8], 56);  // frameSize is the third int32
    EXPECT_EQ(DecodeFlexHeader(bytes.data()), header);

    FlexFrame frame;
    frame.scale = {0.5f, -1.25f, 3.0f};
    frame.translate = {-7.0f, 8.5f, 1e-3f};
    SetFlexText(frame.name, kFlexFrameNameSize, "walk1");
    frame.vertices = {{1, 2, 3, 4}, {255, 0, 128, 161}};
    bytes.clear();
    AppendFlexFrame(bytes, frame);
    ASSERT_EQ(bytes.size(), 48u);
    EXPECT_EQ((std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 4)),
              (std::vector<std::uint8_t>{0x00, 0x00, 0x00, 0x3F}));  // 0.5f, little-endian
    FlexFrame back = DecodeFlexFrame(bytes.data(), 2);
    EXPECT_EQ(back.scale, frame.scale);
    EXPECT_EQ(back.translate, frame.translate);
    EXPECT_STREQ(back.name, "walk1");
    EXPECT_EQ(back.vertices, frame.vertices);

    MeshNode node;
    SetFlexBit(node.triangleBits, 9);
    // 2047 is the last bit of the 256-byte field: byte 255, bit 7, hence the 0x80 below.
    SetFlexBit(node.vertexBits, 2047);
    SetFlexBit(node.vertexBits, 2048);  // beyond the field: ignored
    node.firstGlWord = -2;
    node.glWordCount = 300;
    bytes.clear();
    AppendMeshNode(bytes, node);
    ASSERT_EQ(bytes.size(), 516u);
    EXPECT_EQ(bytes[1], 0x02);  // triangle 9 is bit 1 of byte 1
    EXPECT_EQ(bytes[256 + 255], 0x80);
    MeshNode nodeBack = DecodeMeshNode(bytes.data());
    EXPECT_TRUE(TestFlexBit(nodeBack.triangleBits, 9));
    EXPECT_FALSE(TestFlexBit(nodeBack.triangleBits, 8));
    EXPECT_EQ(nodeBack.firstGlWord, -2);
    EXPECT_EQ(nodeBack.glWordCount, 300);
}

TEST(FlexWriter, ChunkHeaderIsRewrittenInPlaceAndTheFileEndIsKept)
{
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    FlexHeader header{256, 256, 56, 2, 4, 4, 2, 0, 2, 16};
    ASSERT_TRUE(WriteChunkHeader(file, kFlexHeaderChunk, kFlexHeaderSize));
    ASSERT_TRUE(WriteFlexHeader(file, header));
    long position = -1;
    // The data of this chunk is not written yet, so its size goes out as 0 and position keeps
    // where the header starts: the 40 + 40 bytes of the header chunk come before it.
    ASSERT_TRUE(WriteProvisionalChunkHeader(file, kFlexGlCmdsChunk, 0, &position));
    EXPECT_EQ(position, 80);
    ASSERT_TRUE(WriteInt32LE(file, -3));
    ASSERT_TRUE(WriteInt32LE(file, 0));

    // Two int32 words make 8 bytes of data, and 80 + 40 + 8 gives the file end of 128 that both
    // rewrites must return to.
    ASSERT_TRUE(RewriteChunkHeader(file, position, kFlexGlCmdsChunk, 8));
    EXPECT_EQ(std::ftell(file), 128);
    header.glWordCount = 2;
    ASSERT_TRUE(RewriteFlexHeader(file, header));
    EXPECT_EQ(std::ftell(file), 128);
    ASSERT_TRUE(WriteInt32LE(file, 7));  // writing goes on at the end

    std::vector<std::uint8_t> bytes = Contents(file);
    std::fclose(file);
    ASSERT_EQ(bytes.size(), 132u);
    EXPECT_EQ(DecodeFlexHeader(bytes.data() + 40).glWordCount, 2);
    FlexChunkHeader glcmds = DecodeChunkHeader(bytes.data() + 80);
    EXPECT_STREQ(glcmds.ident, "glcmds");
    EXPECT_EQ(glcmds.version, 1);
    EXPECT_EQ(glcmds.size, 8);
    EXPECT_EQ(bytes[120], 0xFD);  // -3
    EXPECT_EQ(bytes[128], 7);
}

TEST(FlexWriter, ReportsAFailedWrite)
{
    std::FILE* full = std::fopen("/dev/full", "wb");
    if (full == nullptr)
        GTEST_SKIP() << "/dev/full is not available";
    // Without a buffer the write reaches the device at once; with one, the error could stay hidden
    // until fclose. setvbuf must come before other operations on the stream.
    std::setvbuf(full, nullptr, _IONBF, 0);
    EXPECT_FALSE(WriteChunkHeader(full, kFlexSkinChunk, 128));
    EXPECT_FALSE(WriteTextField(full, "models/player/elf/!skin.m8", kFlexSkinNameSize));
    std::fclose(full);
}
