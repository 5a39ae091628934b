/*
 * Names, tracks and removes savers' temporary files by two independent means. While the process
 * lives, a path sits in a fixed table of slots that the signal handler walks and unlinks. After a
 * death no handler could see, the pid in the name lets a later process recognise the leftover.
 * Work files need neither, having no name to clean up.
 */
#include "platform/TemporaryFiles.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Keeps the temporary name within the file-name limit however long the
// target's name is.
constexpr std::size_t kMaxBaseLength = 200;

// Naming and the stale search both build on this; changing the form hides files left under the old
// one.
std::string TemporaryPrefix(const fs::path& target)
{
    return "." + target.filename().string().substr(0, kMaxBaseLength) + ".tmp";
}

fs::path DirectoryOf(const fs::path& target)
{
    fs::path directory = target.parent_path();
    return directory.empty() ? fs::path(".") : directory;
}

// The pid in "<pid>-<n>", or 0 when the rest of a name is not of that form.
pid_t OwnerOf(const std::string& rest)
{
    std::size_t dash = rest.find('-');
    // Ten digits are enough for INT_MAX (2147483647).
    if (dash == 0 || dash == std::string::npos || dash > 10 || dash + 1 == rest.size())
        return 0;
    // The first non-digit must be the dash and only digits may follow: "123-4" gives 123, but
    // "5-1.tmp123-0", from a target itself named like a temporary, gives 0.
    if (rest.find_first_not_of("0123456789") != dash ||
        rest.find_first_not_of("0123456789", dash + 1) != std::string::npos)
        return 0;
    long pid = std::strtol(rest.substr(0, dash).c_str(), nullptr, 10);
    return pid > 0 && pid <= INT_MAX ? static_cast<pid_t>(pid) : 0;
}

// Files to remove when a signal ends the process. The handler may run at
// any moment, so the list is fixed storage and a slot's path is complete
// before the slot is marked ready.
enum SlotState : int { kFree, kFilling, kReady };
struct Slot {
    std::atomic<int> state{kFree};
    char path[PATH_MAX];
};
constexpr int kSlotCount = 32;
Slot slots[kSlotCount];

constexpr int kCleanupSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

// Runs inside the signal, so it must not allocate or lock.
void RemoveAndDie(int signal)
{
    for (Slot& slot : slots)
        if (slot.state.load() == kReady)
            ::unlink(slot.path);
    // The default action, as if nothing had been in the way.
    struct sigaction fallback {};
    // The signal is blocked while its handler runs, so the raise below takes effect on return, and
    // the parent sees a death by that signal.
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(signal, &fallback, nullptr);
    ::raise(signal);
}

void InstallHandlers()
{
    for (int signal : kCleanupSignals) {
        struct sigaction current {};
        if (::sigaction(signal, nullptr, &current) != 0)
            continue;
        // With SA_SIGINFO the handler is in the other field, so sa_handler alone would not tell.
        if ((current.sa_flags & SA_SIGINFO) || current.sa_handler != SIG_DFL)
            continue;
        struct sigaction cleanup {};
        cleanup.sa_handler = RemoveAndDie;
        sigemptyset(&cleanup.sa_mask);
        ::sigaction(signal, &cleanup, nullptr);
    }
}

}  // namespace

std::string TemporaryNameBeside(const std::string& target)
{
    // The counter keeps threads saving the same target apart, the pid keeps processes apart.
    static std::atomic<unsigned> counter{0};
    const fs::path path(target);
    return (DirectoryOf(path) / (TemporaryPrefix(path) + std::to_string(::getpid()) + "-" +
                                 std::to_string(counter.fetch_add(1))))
        .string();
}

void RemoveStaleTemporaries(const std::string& target)
{
    const fs::path path(target);
    const std::string prefix = TemporaryPrefix(path);
    std::error_code ec;
    for (fs::directory_iterator it(DirectoryOf(path), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.compare(0, prefix.size(), prefix) != 0)
            continue;
        pid_t owner = OwnerOf(name.substr(prefix.size()));
        if (owner == 0 || owner == ::getpid())
            continue;
        // Signal 0 only tests the pid. ESRCH alone proves the owner gone: EPERM means it runs
        // under another user.
        if (::kill(owner, 0) != 0 && errno == ESRCH && it->is_regular_file(ec))
            ::unlink(it->path().c_str());
    }
}

int RememberTemporary(const std::string& path)
{
    static std::once_flag installed;
    std::call_once(installed, InstallHandlers);
    // The slot must also hold the terminating zero, so a path of exactly PATH_MAX bytes is too
    // long.
    if (path.size() >= PATH_MAX)
        return -1;
    for (int i = 0; i < kSlotCount; ++i) {
        int expected = kFree;
        if (!slots[i].state.compare_exchange_strong(expected, kFilling))
            continue;
        std::memcpy(slots[i].path, path.c_str(), path.size() + 1);
        slots[i].state.store(kReady);
        return i;
    }
    return -1;
}

void ForgetTemporary(int ticket)
{
    // Accepts the -1 of a full list. A ticket is good once: a freed slot may already hold another
    // saver's path.
    if (ticket >= 0 && ticket < kSlotCount)
        slots[ticket].state.store(kFree);
}

std::FILE* OpenPrivateWorkFile(std::string* reason)
{
    const char* fromEnvironment = std::getenv("TMPDIR");
    const std::string directory = fromEnvironment && *fromEnvironment ? fromEnvironment : "/tmp";
    int fd = ::open(directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) {
        // File systems without unnamed files: a unique name, removed at once.
        std::string pattern = directory + "/vardelin-work-XXXXXX";
        fd = ::mkostemp(pattern.data(), O_CLOEXEC);
        if (fd >= 0)
            ::unlink(pattern.c_str());
    }
    if (fd < 0) {
        if (reason)
            *reason = "no work file in " + directory + ": " + std::strerror(errno);
        return nullptr;
    }
    // On success the stream owns the descriptor; on failure it still has to be closed here.
    std::FILE* file = ::fdopen(fd, "w+b");
    if (!file) {
        if (reason)
            *reason = std::string("no work file: ") + std::strerror(errno);
        ::close(fd);
    }
    return file;
}
