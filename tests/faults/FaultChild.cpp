/*
 * Starts a program in a child process with chosen limits, user and directory, then watches it
 * until it ends. WaitUntil polls, and in doing so drains the output pipe and collects the exit
 * status; Wait builds on it and kills the child at the limit. Once the status is stored in end_,
 * the process is gone, so Signal and the destructor leave its pid alone.
 */
#include "FaultChild.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "ProgramRun.h"

namespace {

std::string OutputFileFor(pid_t parent)
{
    static int counter = 0;
    return (std::filesystem::temp_directory_path() /
            ("vardelin-fault-output-" + std::to_string(parent) + "-" + std::to_string(counter++)))
        .string();
}

}  // namespace

FaultChild::FaultChild(const std::string& program, const std::vector<std::string>& args, ChildSetup setup)
    : outputPath_(OutputFileFor(::getpid()))
{
    std::vector<std::string> argvText = {program};
    argvText.insert(argvText.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : argvText)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    // The user is looked up before the fork, since getpwuid may need a lock that another thread
    // held when the child was made.
    gid_t group = 0;
    if (setup.user) {
        const passwd* entry = ::getpwuid(*setup.user);
        group = entry ? entry->pw_gid : *setup.user;
    }
    int fds[2] = {-1, -1};
    if (setup.outputToPipe && ::pipe2(fds, O_CLOEXEC) != 0)
        return;
    pid_ = ::fork();
    if (pid_ == 0) {
        int log = ::open(outputPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        int out = setup.outputToPipe ? fds[1] : log;
        // Standard error goes to the log file even when standard output goes to the pipe. The exit
        // codes from 120 to 123 tell which step of the set-up failed.
        if (log < 0 || ::dup2(out, 1) < 0 || ::dup2(log, 2) < 0)
            ::_exit(120);
        // The test's own handlers and mask are not the program's.
        for (int s = 1; s < NSIG; ++s)
            ::signal(s, SIG_DFL);
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        // Must follow the loop above, which would undo the SIG_IGN; ignored signals stay ignored
        // across execv.
        if (setup.fileSizeLimit) {
            ::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails with EFBIG instead
            rlimit limit{*setup.fileSizeLimit, *setup.fileSizeLimit};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        // The user changes last, because giving up root first would take away the right to change
        // the groups.
        if (setup.user && (::setgroups(0, nullptr) != 0 || ::setgid(group) != 0 || ::setuid(*setup.user) != 0))
            ::_exit(122);
        if (::chdir(setup.directory.c_str()) != 0)
            ::_exit(123);
        ::execv(program.c_str(), argv.data());
        ::_exit(121);
    }
    // The parent's copy of the write end must go, or the pipe would never report its end.
    if (setup.outputToPipe) {
        ::close(fds[1]);
        pipe_ = fds[0];
        ::fcntl(pipe_, F_SETFL, O_NONBLOCK);
    }
}

FaultChild::~FaultChild()
{
    if (pid_ > 0 && !end_) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    if (pipe_ >= 0)
        ::close(pipe_);
    std::error_code ec;
    std::filesystem::remove(outputPath_, ec);
}

void FaultChild::Drain()
{
    if (pipe_ < 0)
        return;
    char block[65536];
    ssize_t got;
    while ((got = ::read(pipe_, block, sizeof block)) > 0)
        piped_.append(block, static_cast<std::size_t>(got));
}

bool FaultChild::WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit)
{
    const auto stop = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < stop) {
        Drain();
        if (condition())
            return true;
        if (end_)
            return false;
        int status = 0;
        rusage usage {};
        if (pid_ <= 0 || ::wait4(pid_, &status, WNOHANG, &usage) == pid_) {
            ChildEnd end;
            end.peakMemoryKb = usage.ru_maxrss;
            end.exited = WIFEXITED(status);
            end.code = end.exited ? WEXITSTATUS(status) : -1;
            end.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
            end_ = end;
            // The child may have met the condition between the last test and its exit, so it is
            // tested once more.
            return condition();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

void FaultChild::Signal(int signal)
{
    if (pid_ > 0 && !end_)
        ::kill(pid_, signal);
}

void FaultChild::CloseOutput()
{
    Drain();
    if (pipe_ >= 0)
        ::close(pipe_);
    pipe_ = -1;
}

ChildEnd FaultChild::Wait(std::chrono::milliseconds limit)
{
    // The condition never holds, so WaitUntil returns false both at exit and at the limit; end_
    // tells the two apart.
    if (!end_ && !WaitUntil([this] { return false; }, limit) && !end_) {
        ::kill(pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        ChildEnd end;
        end.timedOut = true;
        end_ = end;
    }
    Drain();
    return end_ ? *end_ : ChildEnd{};
}

std::string FaultChild::Output() const
{
    return piped_ + ReadText(outputPath_);
}

bool CanRunAsOtherUser()
{
    return ::geteuid() == 0;
}

uid_t NobodyUser()
{
    const passwd* entry = ::getpwnam("nobody");
    return entry ? entry->pw_uid : 65534;
}
