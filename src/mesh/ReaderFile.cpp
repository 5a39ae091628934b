#include "mesh/ReaderFile.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <system_error>

bool ReaderFile::Open(const std::string& path, std::string* reason)
{
    Close();
    file_ = std::fopen(path.c_str(), "rb");
    if (file_ == nullptr) {
        SetReason(reason, std::string("cannot open the file (") + std::strerror(errno) + ")");
        return false;
    }
    // A directory opens too on some systems; its "size" means nothing.
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        Close();
        SetReason(reason, "not a regular file");
        return false;
    }
    std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error) {
        Close();
        SetReason(reason, "cannot read the file size (" + error.message() + ")");
        return false;
    }
    size_ = size;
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
