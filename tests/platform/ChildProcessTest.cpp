/*
 * Runs small system programs through RunChild and checks what it reports: how the child ended, its
 * code and the output collected. A table goes through the ways a child can end under a 300 ms time
 * limit and a 4096-byte output limit, and a second test checks that arguments arrive unchanged.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <string>
#include <vector>

#include "platform/ChildProcess.h"

using namespace std::chrono_literals;

TEST(RunChild, EveryWayAChildEndsIsToldApart)
{
    struct Case {
        const char* what;
        std::string program;
        std::vector<std::string> arguments;
        ChildRun::End end;
        int code;
        std::string output;
    };
    // The first row's output holds a zero byte, so its string is built with an explicit length of
    // 3; from the literal alone it would end after "a".
    const Case cases[] = {
        {"output collected", "/bin/sh", {"-c", "printf 'a\\0b'"}, ChildRun::End::Exited, 0, std::string("a\0b", 3)},
        {"exit status", "/bin/sh", {"-c", "echo partial; exit 3"}, ChildRun::End::Exited, 3, "partial\n"},
        {"crash", "/bin/sh", {"-c", "kill -SEGV $$"}, ChildRun::End::Signalled, SIGSEGV, ""},
        {"hang", "/bin/sleep", {"30"}, ChildRun::End::TimedOut, 0, ""},
        {"hang after closing its output", "/bin/sh", {"-c", "exec >&-; exec sleep 30"}, ChildRun::End::TimedOut, 0, ""},
        {"endless output", "/usr/bin/yes", {}, ChildRun::End::TooMuchOutput, 0, ""},
        {"missing program", "/nonexistent/reader", {}, ChildRun::End::CannotStart, ENOENT, ""},
        {"input is empty", "/bin/cat", {}, ChildRun::End::Exited, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto start = std::chrono::steady_clock::now();
        const ChildRun run = RunChild(c.program, c.arguments, 300ms, 4096);
        // The sleeping children last 30 seconds, so returning within 10 shows they were cut off at
        // the limit.
        EXPECT_LT(std::chrono::steady_clock::now() - start, 10s) << "it waited on the child";
        EXPECT_EQ(run.end, c.end) << run.Describe();
        // The zeros in the table for these two ends are fillers, not expectations.
        if (c.end != ChildRun::End::TimedOut && c.end != ChildRun::End::TooMuchOutput) {
            EXPECT_EQ(run.code, c.code);
        }
        EXPECT_EQ(std::string(run.output.begin(), run.output.end()), c.output);
        EXPECT_EQ(run.Succeeded(), c.end == ChildRun::End::Exited && c.code == 0);
        EXPECT_FALSE(run.Describe().empty());
    }
}

// Arguments reach the program as they are, never through a shell.
TEST(RunChild, ArgumentsArePassedAsTheyStand)
{
    // A shell would expand $HOME and end the command at the semicolon; echo only joins its
    // arguments with single spaces.
    const ChildRun run = RunChild("/bin/echo", {"a b", "$HOME", "; rm -rf x"}, 5s, 4096);
    ASSERT_TRUE(run.Succeeded()) << run.Describe();
    EXPECT_EQ(std::string(run.output.begin(), run.output.end()), "a b $HOME ; rm -rf x\n");
}
