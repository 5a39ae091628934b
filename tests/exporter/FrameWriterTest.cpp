/*
 * Checks FrameWriter against the same frames made step by step, against positions it must
 * preserve, and against streams that refuse writes. The caller's loop is Next, fill the frame,
 * Submit, and at the end Finish, which must succeed before the two files are compared. Next gives
 * null once a failed write has been noticed. One file receives the encoded frames, the other the
 * records of reference points.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <random>
#include <vector>

#include "flexformat/FlexVertexNormals.h"
#include "flexmodel/FrameWriter.h"
#include "flexformat/LittleEndian.h"

namespace {

std::vector<std::uint8_t> Contents(std::FILE* file)
{
    std::fflush(file);
    std::fseek(file, 0, SEEK_END);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::ftell(file)));
    std::rewind(file);
    EXPECT_EQ(std::fread(bytes.data(), 1, bytes.size(), file), bytes.size());
    return bytes;
}

struct Strip {
    static constexpr int kVertices = 600;
    std::vector<FlexTriangle> triangles;

    // Neighbouring triangles overlap in two vertices: (0, 1, 2), (1, 2, 3) and so on to (597, 598,
    // 599), which makes 598 triangles.
    Strip()
    {
        for (int t = 0; t + 2 < kVertices; ++t)
            triangles.push_back({{static_cast<std::int16_t>(t), static_cast<std::int16_t>(t + 1),
                                  static_cast<std::int16_t>(t + 2)},
                                 {}});
    }
};

void Fill(FrameWriter::Frame& frame, int n, std::mt19937& random)
{
    std::uniform_real_distribution<float> coordinate(-20.0f, 20.0f);
    for (FlexVec3& p : frame.positions)
        p = {coordinate(random), coordinate(random), coordinate(random)};
    // Doubling x spreads the points to 40 either way while the vertices stay within 20, so points
    // can fall outside the box of the frame that quantises them.
    for (Vector3& point : frame.references.points)
        point = {coordinate(random) * 2, coordinate(random), coordinate(random)};
    frame.name = "frame" + std::to_string(n);
}

}  // namespace

TEST(FrameWriter, FramesGoOutInOrderWithTheBytesOfOneThread)
{
    // More frames than the writer holds at once, so that it wraps around.
    const Strip strip;
    std::FILE* file = std::tmpfile();
    std::FILE* work = std::tmpfile();
    ASSERT_TRUE(file && work);
    std::vector<std::uint8_t> frames, records;
    {
        FrameWriter writer(file, work, std::vector<FlexVec3>(Strip::kVertices), strip.triangles);
        std::mt19937 random(5);
        for (int n = 0; n < 70; ++n) {
            FrameWriter::Frame* frame = writer.Next();
            ASSERT_NE(frame, nullptr);
            ASSERT_EQ(frame->positions.size(), static_cast<std::size_t>(Strip::kVertices));
            Fill(*frame, n, random);

            // The same frame made the plain way, one step after another.
            QuantisedFrame q = QuantiseFrame(frame->positions, ComputeNormalIndices(frame->positions, strip.triangles),
                                             frame->name.c_str());
            AppendFlexFrame(frames, q.frame);
            // The first 4 bytes of a record stay zero; point p follows at 4 + 12 * p, so point 1
            // starts at byte 16.
            std::vector<std::uint8_t> record(kReferenceRecordSize, 0);
            for (int p = 0; p < ReferenceSkeleton::kPointCount; ++p) {
                const Vector3& point = frame->references.points[p];
                FlexVec3 stored = QuantiseReferencePoint(q.box, {point.x, point.y, point.z});
                PutFloat32LE(record.data() + 4 + 12 * p, stored.x);
                PutFloat32LE(record.data() + 8 + 12 * p, stored.y);
                PutFloat32LE(record.data() + 12 + 12 * p, stored.z);
            }
            records.insert(records.end(), record.begin(), record.end());
            // The expected bytes are made before this call because the frame may be written and
            // handed out again afterwards.
            writer.Submit();
        }
        ASSERT_TRUE(writer.Finish());
    }
    EXPECT_TRUE(Contents(file) == frames);
    EXPECT_TRUE(Contents(work) == records);
    std::fclose(file);
    std::fclose(work);
}

TEST(FrameWriter, EachFrameKeepsThePositionsTheExporterLeftInIt)
{
    // The exporter sets only the vertices a pose moves: the others must stay
    // as they started, however often a frame comes round again.
    const Strip strip;
    std::FILE* file = std::tmpfile();
    std::FILE* work = std::tmpfile();
    ASSERT_TRUE(file && work);
    std::vector<FlexVec3> still(Strip::kVertices);
    for (int v = 0; v < Strip::kVertices; ++v)
        still[static_cast<std::size_t>(v)] = {static_cast<float>(v), -1.0f, 0.5f * static_cast<float>(v)};
    {
        FrameWriter writer(file, work, still, strip.triangles);
        for (int n = 0; n < 30; ++n) {
            FrameWriter::Frame* frame = writer.Next();
            ASSERT_NE(frame, nullptr);
            // Vertex 0 is left out because an earlier turn may have changed it; the rest must
            // still match the starting positions.
            EXPECT_TRUE(std::equal(frame->positions.begin() + 1, frame->positions.end(), still.begin() + 1))
                << "frame " << n;
            frame->positions[0] = {static_cast<float>(n), 3.0f, 4.0f};
            frame->name = "moved";
            writer.Submit();
        }
        ASSERT_TRUE(writer.Finish());
    }
    std::fclose(file);
    std::fclose(work);
}

TEST(FrameWriter, AFailedWriteStopsTheFramesAndSaysWhy)
{
    // Streams open for reading only: the first write to reach one fails.
    const Strip strip;
    std::FILE* file = std::fopen("/dev/null", "rb");
    std::FILE* work = std::fopen("/dev/null", "rb");
    ASSERT_TRUE(file && work);
    FrameWriter writer(file, work, std::vector<FlexVec3>(Strip::kVertices), strip.triangles);
    std::mt19937 random(6);
    int handedOver = 0;
    for (; handedOver < 1000; ++handedOver) {
        FrameWriter::Frame* frame = writer.Next();
        // Writing may lag behind Submit, so the failure can show up some frames later as a null
        // from Next; the limit of 1000 ends the loop if it never does.
        if (!frame)
            break;
        Fill(*frame, handedOver, random);
        writer.Submit();
    }
    EXPECT_LT(handedOver, 1000);
    // Cleared so that the EBADF checked below can only come from Finish, not from an earlier call
    // on this thread.
    errno = 0;
    EXPECT_FALSE(writer.Finish());
    EXPECT_EQ(errno, EBADF);
    // Which stream fails first is not fixed, so either may carry the error flag.
    EXPECT_TRUE(std::ferror(work) || std::ferror(file));
    std::fclose(file);
    std::fclose(work);
}
