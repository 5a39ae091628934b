#pragma once
// Running a helper program of this system and collecting what it writes, so
// that work on untrusted input can crash, hang or run out of memory there
// instead of in the program the user's work lives in.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct ChildRun {
    enum class End {
        Exited,         // ended by itself; `code` is its exit status
        Signalled,      // killed by signal `code` (a crash, or a limit it ran into)
        TimedOut,       // still running at the time limit, so it was killed
        TooMuchOutput,  // wrote more than it may, so it was killed
        CannotStart,    // `code` is the errno of the failed start
    };
    End end = End::CannotStart;
    int code = 0;
    std::vector<std::uint8_t> output;  // its standard output

    bool Succeeded() const { return end == End::Exited && code == 0; }
    // How it ended, for a failure reason: "it stopped on signal 11
    // (Segmentation fault)", "it took longer than 30 seconds", ...
    std::string Describe() const;
};

// Starts `program` with `arguments`, standard input from /dev/null, standard
// error shared with this process, and collects its standard output until it
// ends. The child is killed when it is still running after `timeLimit` or
// writes more than `maxOutput` bytes. Signal handlers and the blocked-signal
// mask of this process are not passed on.
ChildRun RunChild(const std::string& program, const std::vector<std::string>& arguments,
                  std::chrono::milliseconds timeLimit, std::size_t maxOutput);
