/*
 * Keeps the stream and its size in step: both are set by a successful open and cleared by closing,
 * and reads are checked against that size before seeking.
 */
#include "mesh/ReaderFile.h"

#include <climits>

bool ReaderFile::Open(const std::string& path, std::string* reason)
{
    Close();
    file_ = OpenRegularFile(path, reason);
    if (file_ == nullptr)
        return false;
    if (!OpenFileSize(file_, size_, reason)) {
        Close();
        return false;
    }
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
    // fseek takes a long, which may be 32 bits, so larger offsets must fail before the cast.
    if (offset > std::uint64_t(LONG_MAX) || std::fseek(file_, static_cast<long>(offset), SEEK_SET) != 0)
        return false;
    return std::fread(dest, 1, count, file_) == count;
}
