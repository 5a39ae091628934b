#include "mesh/ReaderFile.h"

#include <cerrno>
#include <climits>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool ReaderFile::Open(const std::string& path, std::string* reason)
{
    Close();
    file_ = OpenRegularFile(path, reason);
    if (file_ == nullptr)
        return false;
    // The size of the open file, whatever happens to the path meanwhile.
    struct stat info {};
    if (::fstat(::fileno(file_), &info) != 0 || info.st_size < 0) {
        SetReason(reason, std::string("cannot read the file size (") + std::strerror(errno) + ")");
        Close();
        return false;
    }
    size_ = static_cast<std::uint64_t>(info.st_size);
    return true;
}

void ReaderFile::Close()
{
    if (file_ != nullptr)
        std::fclose(file_);
    file_ = nullptr;
    size_ = 0;
}

bool ReaderFile::ReadAt(std::uint64_t offset, void* dest, std::size_t count)
{
    if (file_ == nullptr || !Holds(offset, count))
        return false;
    if (count == 0)
        return true;
    if (offset > std::uint64_t(LONG_MAX) || std::fseek(file_, static_cast<long>(offset), SEEK_SET) != 0)
        return false;
    return std::fread(dest, 1, count, file_) == count;
}
