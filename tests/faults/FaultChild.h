#pragma once
// A real child process of one of this project's programs, started under the
// faults a test wants to see it survive: a file-size limit that makes writes
// fail part way (as a full disk does), another user,
// or its standard output on a pipe the test can close. The test can watch
// what it does to the file system while it runs and stop it with any signal.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct ChildSetup {
    ChildSetup(std::filesystem::path in = {}) : directory(std::move(in)) {}

    std::filesystem::path directory;             // its current directory
    std::optional<unsigned long> fileSizeLimit;  // bytes a file may grow to (SIGXFSZ ignored)
    std::optional<uid_t> user;                   // run as this user and its group (root only)
    bool outputToPipe = false;                   // standard output on a pipe; see CloseOutput
};

struct ChildEnd {
    bool exited = false;  // ended by itself, with `code`
    int code = -1;
    int signal = 0;  // the signal that ended it, if any
    bool timedOut = false;
    long peakMemoryKb = 0;  // the most memory it held at once
};

class FaultChild {
public:
    FaultChild(const std::string& program, const std::vector<std::string>& args, ChildSetup setup);
    ~FaultChild();
    FaultChild(const FaultChild&) = delete;
    FaultChild& operator=(const FaultChild&) = delete;

    // Polls `condition` until it holds (true) or the child has ended or the
    // time is up (false). With its output on a pipe, the pipe is drained
    // meanwhile so the child never waits on it.
    bool WaitUntil(const std::function<bool()>& condition,
                   std::chrono::milliseconds limit = std::chrono::seconds(60));
    void Signal(int signal);
    // Closes the read end of the output pipe: the child's next write to its
    // standard output raises SIGPIPE.
    void CloseOutput();
    // Waits for the end (killing the child at the limit).
    ChildEnd Wait(std::chrono::milliseconds limit = std::chrono::seconds(60));
    // Standard output and error, merged (what was not read from the pipe).
    std::string Output() const;

private:
    void Drain();

    pid_t pid_ = -1;
    int pipe_ = -1;
    std::string outputPath_;
    std::string piped_;
    std::optional<ChildEnd> end_;
};

// True while the process may change its user (it runs as root).
bool CanRunAsOtherUser();
// The user "nobody" (65534 where it has no entry).
uid_t NobodyUser();
