#include "platform/SafeFileWrite.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/BackgroundClose.h"
#include "platform/OutputTarget.h"
#include "platform/TemporaryFiles.h"

namespace fs = std::filesystem;

namespace {

// A descriptor that holds the file at `path` (only to keep it), or -1.
int HoldReplacedFile(const std::string& path)
{
#if defined(O_PATH)
    return ::open(path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
#else
    (void)path;
    return -1;
#endif
}

FileWriteStatus Fail(std::string* error, FileWriteStatus status, const std::string& step, int code)
{
    if (error)
        *error = step + ": " + std::strerror(code);
    return status;
}

// Creates a new, empty file under a temporary name beside `target`. The name
// is on the signal handlers' list before the file exists, so that a signal at
// any moment leaves nothing behind (the name holds this process's id: a file
// of that name that is in the way is a dead process's leftover).
int CreateTemporaryBeside(const std::string& target, std::string& temporary, int& ticket, int& code)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = TemporaryNameBeside(target);
        ticket = RememberTemporary(temporary);
        int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0)
            return fd;
        code = errno;
        ForgetTemporary(ticket);
        ticket = -1;
        if (code != EEXIST && code != EINTR)
            return -1;
    }
    return -1;
}

}  // namespace

FileWriteStatus ReplacingFile::Open(const std::string& path, std::string* error)
{
    Abandon();
    target_ = ResolveOutputTarget(path);
    if (std::string refusal = RefusalToReplace(target_); !refusal.empty()) {
        if (error)
            *error = refusal;
        return FileWriteStatus::Refused;
    }
    RemoveStaleTemporaries(target_);

    int code = 0;
    int fd = CreateTemporaryBeside(target_, temporary_, ticket_, code);
    if (fd < 0)
        return Fail(error, FileWriteStatus::CannotCreate, "create temporary file", code);

    // A replaced file keeps its permissions (and, where allowed, its owner).
    struct stat old {};
    if (::stat(target_.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
        // Best effort: a file that cannot take them is still written.
        if (::fchmod(fd, old.st_mode & 07777) != 0 || ::fchown(fd, old.st_uid, old.st_gid) != 0) {
        }
    }
    stream_ = ::fdopen(fd, "wb");
    if (!stream_) {
        code = errno;
        ::close(fd);
        Abandon();
        return Fail(error, FileWriteStatus::CannotCreate, "open temporary file", code);
    }
    return FileWriteStatus::Ok;
}

FileWriteStatus ReplacingFile::Flush(std::string* error)
{
    if (!stream_)
        return Fail(error, FileWriteStatus::CannotWrite, "write", EBADF);
    const char* failedStep = nullptr;
    int code = 0;
    errno = 0;
    if (std::fflush(stream_) != 0 || std::ferror(stream_)) {
        code = errno ? errno : EIO;
        failedStep = "write";
    } else if (::fsync(::fileno(stream_)) != 0) {
        code = errno;
        failedStep = "flush";
    }
    errno = 0;
    if (std::fclose(stream_) != 0 && !failedStep) {
        code = errno ? errno : EIO;
        failedStep = "close";
    }
    stream_ = nullptr;
    if (failedStep) {
        Abandon();
        return Fail(error, FileWriteStatus::CannotWrite, failedStep, code);
    }
    flushed_ = true;
    return FileWriteStatus::Ok;
}

FileWriteStatus ReplacingFile::Commit(std::string* error, DirectoryFlush directory)
{
    if (!flushed_) {
        if (FileWriteStatus status = Flush(error); status != FileWriteStatus::Ok)
            return status;
    }
    // A hold on the file being replaced, so that freeing it (which may wait
    // for the disk) comes after the rename, in the background.
    const int replaced = HoldReplacedFile(target_);
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
        const int code = errno;
        if (replaced >= 0)
            ::close(replaced);
        Abandon();
        return Fail(error, FileWriteStatus::CannotReplace, "rename", code);
    }
    CloseInBackground(replaced);
    ForgetTemporary(ticket_);
    ticket_ = -1;
    temporary_.clear();
    flushed_ = false;

    // Make the rename itself durable; the new file is complete either way.
    if (directory == DirectoryFlush::Now)
        FlushDirectoryOf(target_);
    return FileWriteStatus::Ok;
}

void FlushDirectoryOf(const std::string& path)
{
    fs::path directory = fs::path(path).parent_path();
    int dirFd = ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
}

void ReplacingFile::Abandon()
{
    if (stream_)
        std::fclose(stream_);
    stream_ = nullptr;
    flushed_ = false;
    if (!temporary_.empty())
        ::unlink(temporary_.c_str());
    temporary_.clear();
    ForgetTemporary(ticket_);
    ticket_ = -1;
}

bool StartWritingBack(std::FILE* file)
{
    if (std::fflush(file) != 0)
        return false;
#if defined(__linux__)
    // Only a hint: a file system that cannot start early writes everything at
    // the flush.
    ::sync_file_range(::fileno(file), 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
    return true;
}

FileWriteStatus WriteFileReplacing(const std::string& path, const std::vector<std::uint8_t>& bytes,
                                   std::string* error)
{
    ReplacingFile file;
    if (FileWriteStatus status = file.Open(path, error); status != FileWriteStatus::Ok)
        return status;
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file.Stream()) != bytes.size()) {
        int code = errno ? errno : EIO;
        file.Abandon();
        return Fail(error, FileWriteStatus::CannotWrite, "write", code);
    }
    return file.Commit(error);
}
