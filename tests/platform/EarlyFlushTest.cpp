#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <unistd.h>
#include <vector>

#include "ScratchFiles.h"
#include "platform/EarlyFlush.h"

TEST(EarlyFlush, FlushesAFileAsItGrowsAndKeepsAFailureForTheEnd)
{
    // A regular file flushes; a pipe cannot be flushed, and that failure is
    // what Finish reports, since the stream's own flush would not.
    ScratchDirectory dir;
    std::FILE* file = std::fopen((dir.Path() / "growing").c_str(), "wb");
    ASSERT_NE(file, nullptr);
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    std::FILE* pipe = ::fdopen(pipeEnds[1], "wb");
    ASSERT_NE(pipe, nullptr);

    const std::vector<char> block(1 << 20, 'x');
    EarlyFlush onFile(file), onPipe(pipe), onNothing(nullptr);
    for (int k = 0; k < 3; ++k) {
        ASSERT_EQ(std::fwrite(block.data(), 1, block.size(), file), block.size());
        ASSERT_EQ(std::fflush(file), 0);
        onFile.Written(block.size());
        onPipe.Written(block.size());
        onNothing.Written(block.size());
    }
    EXPECT_EQ(onFile.Finish(), 0);
    EXPECT_EQ(onPipe.Finish(), EINVAL);
    EXPECT_EQ(onNothing.Finish(), 0);
    // Finishing closed only the helper's own descriptors.
    EXPECT_EQ(std::fclose(file), 0);
    EXPECT_EQ(std::fclose(pipe), 0);
    ::close(pipeEnds[0]);
}
