/*
 * File contents are reached through OpenForReading, which hands back a descriptor only for a
 * regular file, along with the stat data taken from that same descriptor, so a path swapped
 * meanwhile cannot mix two files. ReadFileBytes and ReadFileStart pass both to ReadOpenFile, which
 * owns the descriptor from then on and closes it on its one way out. OpenRegularFile wraps the
 * descriptor in a stdio stream that the caller must close. The yes/no and why-not checks open the
 * file and close it again at once.
 */
#include "platform/FileRead.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Opens `path` for reading; -1 for failures and for anything but a regular
// file. Directories open on this system but hold no file data, and opening a
// pipe waits for a writer; without blocking it returns at once and is then
// refused as not a regular file.
int OpenForReading(const std::string& path, struct stat& info, std::string* reason = nullptr)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        SetReason(reason, std::string("cannot open the file (") + std::strerror(errno) + ")");
        return -1;
    }
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        SetReason(reason, "not a regular file");
        return -1;
    }
    // Reads of a regular file never wait; the flag only mattered for the open.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

// Reads up to maxBytes of the open file and closes it.
FileReadStatus ReadOpenFile(int fd, const struct stat& info, std::vector<std::uint8_t>& bytes, std::uint64_t maxBytes)
{
    FileReadStatus status = FileReadStatus::Ok;
    try {
        // The reported size only sets the reservation. A file that reports 0 but has data is still
        // read, the buffer growing as chunks arrive.
        std::uint64_t expected = info.st_size > 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
        if (expected > maxBytes)
            expected = maxBytes;
        bytes.reserve(static_cast<std::size_t>(expected));

        std::uint8_t chunk[65536];
        while (bytes.size() < maxBytes) {
            // The last request is cut so that the buffer never passes maxBytes: with a limit of
            // 100000, the first read asks for 65536 bytes and, if it gets them, the next for
            // 34464.
            std::uint64_t wanted = maxBytes - bytes.size();
            if (wanted > sizeof chunk)
                wanted = sizeof chunk;
            ssize_t got = ::read(fd, chunk, static_cast<std::size_t>(wanted));
            if (got < 0) {
                // A signal arrived before any data did, so the same read is tried again.
                if (errno == EINTR)
                    continue;
                status = FileReadStatus::ReadError;
                break;
            }
            if (got == 0)
                break;
            bytes.insert(bytes.end(), chunk, chunk + got);
        }
    } catch (const std::bad_alloc&) {
        // Caught here so that the descriptor is still closed; reserve throws length_error instead
        // when the size exceeds what a vector can hold.
        status = FileReadStatus::NoMemory;
    } catch (const std::length_error&) {
        status = FileReadStatus::NoMemory;
    }
    ::close(fd);
    // A part-read file is never handed out with a failure.
    if (status != FileReadStatus::Ok)
        bytes.clear();
    return status;
}

}  // namespace

bool OpenFileSize(std::FILE* file, std::uint64_t& size, std::string* reason)
{
    struct stat info {};
    if (file == nullptr || ::fstat(::fileno(file), &info) != 0 || info.st_size < 0) {
        SetReason(reason, std::string("cannot read the file size (") + std::strerror(errno) + ")");
        return false;
    }
    size = static_cast<std::uint64_t>(info.st_size);
    return true;
}

std::FILE* OpenRegularFile(const std::string& path, std::string* reason)
{
    struct stat info {};
    int fd = OpenForReading(path, info, reason);
    if (fd < 0)
        return nullptr;
    // On success the stream owns the descriptor and fclose closes it; on failure it is still ours
    // to close.
    std::FILE* file = ::fdopen(fd, "rb");
    if (file == nullptr) {
        SetReason(reason, std::string("cannot open the file (") + std::strerror(errno) + ")");
        ::close(fd);
    }
    return file;
}

FileReadStatus ReadFileBytes(const std::string& path, std::vector<std::uint8_t>& bytes, std::uint64_t maxBytes)
{
    bytes.clear();
    struct stat info {};
    int fd = OpenForReading(path, info);
    if (fd < 0)
        return FileReadStatus::CannotOpen;
    return ReadOpenFile(fd, info, bytes, maxBytes);
}

FileReadStatus ReadFileStart(const std::string& path, std::vector<std::uint8_t>& bytes, std::uint64_t count)
{
    bytes.clear();
    struct stat info {};
    int fd = OpenForReading(path, info);
    if (fd < 0)
        return FileReadStatus::CannotOpen;
    if (static_cast<std::uint64_t>(info.st_size) < count) {
        ::close(fd);
        return FileReadStatus::Ok;
    }
    FileReadStatus status = ReadOpenFile(fd, info, bytes, count);
    if (bytes.size() < count)
        bytes.clear();  // the file shrank meanwhile
    return status;
}

std::string WhyNotReadable(const std::string& path)
{
    std::string reason;
    if (std::FILE* file = OpenRegularFile(path, &reason))
        std::fclose(file);
    return reason;
}

bool CanOpenForReading(const std::string& path)
{
    struct stat info {};
    int fd = OpenForReading(path, info);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

bool PathExists(const std::string& path)
{
    struct stat info {};
    // stat follows symbolic links, so a link whose target is missing counts as absent.
    return ::stat(path.c_str(), &info) == 0;
}
