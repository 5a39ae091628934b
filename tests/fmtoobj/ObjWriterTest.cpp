/*
 * Checks how output file names are formed from a frame name and a node mask, and that the text
 * writer reports a stream that refuses data. Both functions are called directly, without starting
 * the program.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "FlexFixture.h"
#include "flexformat/FlexChunkWalk.h"
#include "fmtoobj/ObjWriter.h"

TEST(ObjFileName, IsTheFrameNameWithASafeFormThenTheMaskAndObj)
{
    struct Case {
        const char* frameName;
        unsigned long mask;
        const char* file;
    };
    // The mask is cut to its low 16 bits and printed as four capital digits: 0xabcdef becomes
    // CDEF, and 0x10000 becomes 0000.
    const Case cases[] = {
        {"stand01", 0xFFFF, "stand01FFFF.obj"},
        {"walk1", 0x10000, "walk10000.obj"},
        {"jump", 0xabcdef, "jumpCDEF.obj"},
        {"../../x", 1, ".._.._x0001.obj"},
        {"/etc/x", 0x8000, "_etc_x8000.obj"},
        {"C:\\dir/name", 2, "C:_dir_name0002.obj"},
        {"tab\there\r", 4, "tab_here_0004.obj"},
        {"", 0xFFFF, "FFFF.obj"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ObjFileName(c.frameName, c.mask), c.file) << c.frameName;
}

TEST(ObjWriter, ReportsAFailedWrite)
{
    std::vector<std::uint8_t> image = flexfixture::Build(flexfixture::SmallModel()).Image();
    std::FILE* console = std::tmpfile();
    FlexWalkResult walk = WalkFlexChunks(image, kFlexFirstFrameName, console);
    std::fclose(console);
    ASSERT_TRUE(walk.Ok()) << walk.error;

    std::FILE* full = std::fopen("/dev/full", "w");
    if (full == nullptr)
        GTEST_SKIP() << "/dev/full is not available";
    // Without a buffer each write reaches the device at once. Otherwise the error might only show
    // up in fclose, after WriteObjText had returned.
    std::setvbuf(full, nullptr, _IONBF, 0);
    EXPECT_FALSE(WriteObjText(full, walk.model, 0, "stand01FFFF.obj", 0xFFFF, AxisMode::Plain));
    std::fclose(full);
}
