#include "platform/SafeFileWrite.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

void SetError(std::string* error, const std::string& step, int code)
{
    if (error)
        *error = step + ": " + std::strerror(code);
}

// The file a write to `path` should replace: through a symbolic link, the
// file it names, so the link survives the rename.
fs::path ResolveTarget(const std::string& path)
{
    std::error_code ec;
    fs::path target(path);
    if (fs::is_symlink(target, ec)) {
        fs::path resolved = fs::canonical(target, ec);
        if (!ec)
            return resolved;
    }
    return target;
}

// Creates a new, empty file beside `target` that no one else is using.
int CreateTemporaryBeside(const fs::path& target, fs::path& temporary, int& code)
{
    static std::atomic<unsigned> counter{0};
    fs::path directory = target.parent_path();
    if (directory.empty())
        directory = ".";
    // Keep the name within the file-name limit however long the target's is.
    std::string base = target.filename().string().substr(0, 200);
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = directory / ("." + base + ".tmp" + std::to_string(::getpid()) + "-" +
                                 std::to_string(counter.fetch_add(1)));
        int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0)
            return fd;
        code = errno;
        if (code != EEXIST && code != EINTR)
            return -1;
    }
    return -1;
}

bool WriteAll(int fd, const std::vector<std::uint8_t>& bytes, int& code)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            code = errno;
            return false;
        }
        done += static_cast<std::size_t>(written);
    }
    return true;
}

}  // namespace

FileWriteStatus WriteFileReplacing(const std::string& path, const std::vector<std::uint8_t>& bytes,
                                   std::string* error)
{
    const fs::path target = ResolveTarget(path);
    fs::path temporary;
    int code = 0;
    int fd = CreateTemporaryBeside(target, temporary, code);
    if (fd < 0) {
        SetError(error, "create temporary file", code);
        return FileWriteStatus::CannotCreate;
    }

    // A replaced file keeps its permissions (and, where allowed, its owner).
    struct stat old {};
    if (::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
        // Best effort: a file that cannot take them is still written.
        if (::fchmod(fd, old.st_mode & 07777) != 0 || ::fchown(fd, old.st_uid, old.st_gid) != 0) {
        }
    }

    const char* failedStep = nullptr;
    if (!WriteAll(fd, bytes, code))
        failedStep = "write";
    else if (::fsync(fd) != 0) {
        code = errno;
        failedStep = "flush";
    }
    if (::close(fd) != 0 && !failedStep) {
        code = errno;
        failedStep = "close";
    }
    if (failedStep) {
        ::unlink(temporary.c_str());
        SetError(error, failedStep, code);
        return FileWriteStatus::CannotWrite;
    }

    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        code = errno;
        ::unlink(temporary.c_str());
        SetError(error, "rename", code);
        return FileWriteStatus::CannotReplace;
    }

    // Make the rename itself durable; the new file is complete either way.
    fs::path directory = target.parent_path();
    int dirFd = ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return FileWriteStatus::Ok;
}
