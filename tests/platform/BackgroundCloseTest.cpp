#include <gtest/gtest.h>

#include <cstdio>
#include <poll.h>
#include <unistd.h>

#include "platform/BackgroundClose.h"

namespace {

// True once the write end of the pipe is closed: its read end then reads the
// end of the stream. A close that never comes fails after a minute.
bool ReadsEndOfStream(int readEnd)
{
    pollfd waiting{readEnd, POLLIN, 0};
    char byte;
    return ::poll(&waiting, 1, 60000) == 1 && ::read(readEnd, &byte, 1) == 0;
}

}  // namespace

TEST(CloseInBackground, ClosesDescriptorsAndStreamsHandedOver)
{
    int first[2], second[2];
    ASSERT_EQ(::pipe(first), 0);
    ASSERT_EQ(::pipe(second), 0);
    std::FILE* stream = ::fdopen(second[1], "w");
    ASSERT_NE(stream, nullptr);
    ASSERT_GE(std::fputs("kept until the close", stream), 0);  // still in the stream's buffer

    CloseInBackground(first[1]);
    CloseInBackground(stream);
    CloseInBackground(-1);
    CloseInBackground(static_cast<std::FILE*>(nullptr));

    EXPECT_TRUE(ReadsEndOfStream(first[0]));
    char text[32] = {};
    EXPECT_EQ(::read(second[0], text, sizeof text), 20);  // the stream was flushed as it closed
    EXPECT_STREQ(text, "kept until the close");
    EXPECT_TRUE(ReadsEndOfStream(second[0]));
    ::close(first[0]);
    ::close(second[0]);
}
