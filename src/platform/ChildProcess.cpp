/*
 * Runs a program with its standard output on a pipe and gathers that output under a time limit and
 * a size limit. The parent loops over poll and read until the output ends or a limit is hit, then
 * reaps the child and turns its wait status into the result. One deadline covers both reading and
 * reaping, and the `killed` flag carries from the first to the second, so the child is killed at
 * most once.
 */
#include "platform/ChildProcess.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Sole owner of a descriptor. Close resets it to -1, so the destructor cannot close a number the
// system has since given to another file.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() { Close(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int Get() const { return fd_; }
    void Close()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
};

int MillisecondsLeft(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // The cap keeps the value within an int; with 2500 ms left, poll waits 1000 and the caller's
    // loop comes round again.
    return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, 1000));
}

// Reaps the child, killing it first when it is still running at the deadline
// (it may have closed its output and then hung).
int Reap(pid_t pid, Clock::time_point deadline, bool& killed)
{
    int status = 0;
    for (;;) {
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid || (done < 0 && errno != EINTR))
            return status;
        if (!killed && Clock::now() >= deadline) {
            ::kill(pid, SIGKILL);
            killed = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

}  // namespace

std::string ChildRun::Describe() const
{
    switch (end) {
    case End::Exited:
        return code == 0 ? "it ended normally" : "it ended with status " + std::to_string(code);
    case End::Signalled: {
        const char* name = ::strsignal(code);
        return "it stopped on signal " + std::to_string(code) + (name ? std::string(" (") + name + ")" : "");
    }
    case End::TimedOut:
        return "it took too long and was stopped";
    case End::TooMuchOutput:
        return "it answered more than it may and was stopped";
    case End::CannotStart:
        return std::string("it could not be started (") + std::strerror(code) + ")";
    }
    return "";
}

ChildRun RunChild(const std::string& program, const std::vector<std::string>& arguments,
                  std::chrono::milliseconds timeLimit, std::size_t maxOutput)
{
    ChildRun run;
    int pipeEnds[2];
    // Close-on-exec keeps both pipe ends out of the started program; the copy that dup2 puts on
    // standard output does not inherit the flag.
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) {
        // `end` already defaults to CannotStart, so only the code is filled in.
        run.code = errno;
        return run;
    }
    Fd readEnd(pipeEnds[0]);
    Fd writeEnd(pipeEnds[1]);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, writeEnd.Get(), STDOUT_FILENO);

    // A GUI or test framework may block signals or catch them; the child
    // starts with the defaults, so a crash there ends it as a crash.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::vector<char*> argv;
    // The pointers borrow from `program` and `arguments`, which outlive the spawn call.
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (spawned != 0) {
        run.code = spawned;
        return run;
    }
    // While this process held a write end, the read below would never see the end of the output.
    writeEnd.Close();

    const auto deadline = Clock::now() + timeLimit;
    bool killed = false;
    std::uint8_t buffer[65536];
    for (;;) {
        // Checked on every pass, so a child that keeps writing is stopped too, not only a silent
        // one.
        if (Clock::now() >= deadline) {
            ::kill(pid, SIGKILL);
            killed = true;
            run.end = ChildRun::End::TimedOut;
            break;
        }
        pollfd waitFor{readEnd.Get(), POLLIN, 0};
        const int ready = ::poll(&waitFor, 1, MillisecondsLeft(deadline));
        if (ready < 0 && errno != EINTR)
            break;
        if (ready <= 0)
            continue;
        const ssize_t got = ::read(readEnd.Get(), buffer, sizeof buffer);
        if (got < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        // Zero means every write end is closed, though the child itself may still be running; Reap
        // deals with that.
        if (got <= 0)
            break;
        // Tested before appending, so the output never exceeds the limit. With a limit of 100 and
        // 60 bytes held, 40 more are kept, while 41 more end the run.
        if (run.output.size() + std::size_t(got) > maxOutput) {
            ::kill(pid, SIGKILL);
            killed = true;
            run.end = ChildRun::End::TooMuchOutput;
            break;
        }
        run.output.insert(run.output.end(), buffer, buffer + got);
    }
    readEnd.Close();

    // Needed after a kill as well, or the child would stay behind as a zombie.
    const int status = Reap(pid, deadline, killed);
    if (run.end == ChildRun::End::TimedOut || run.end == ChildRun::End::TooMuchOutput) {
        run.output.clear();
        return run;
    }
    // Killed inside Reap: the child had ended its output but ran on to the deadline, so that
    // output is dropped as for other timeouts.
    if (killed) {
        run.end = ChildRun::End::TimedOut;
        run.output.clear();
    } else if (WIFEXITED(status)) {
        run.end = ChildRun::End::Exited;
        run.code = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        run.end = ChildRun::End::Signalled;
        run.code = WTERMSIG(status);
    } else {
        run.end = ChildRun::End::Exited;
        run.code = -1;
    }
    return run;
}
