#pragma once
// Shared by the model readers: an input file whose size is known up front, so
// that every offset and length can be checked before anything is read, and
// the way readers hand back the reason for a failure.

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/FileRead.h"

// SetReason, answering false, for the failure paths of the readers.
inline bool FailWith(std::string* reason, std::string text)
{
    SetReason(reason, std::move(text));
    return false;
}

class ReaderFile {
public:
    ReaderFile() = default;
    ~ReaderFile() { Close(); }
    ReaderFile(const ReaderFile&) = delete;
    ReaderFile& operator=(const ReaderFile&) = delete;

    // Opens a regular file for binary reading and learns its size. False, with
    // the reason, when it cannot.
    bool Open(const std::string& path, std::string* reason);
    void Close();

    std::uint64_t Size() const { return size_; }
    // True when [offset, offset + count) lies inside the file.
    bool Holds(std::uint64_t offset, std::uint64_t count) const
    {
        return offset <= size_ && count <= size_ - offset;
    }
    // Reads count bytes at offset; false when they are not all inside the
    // file or the read fails.
    bool ReadAt(std::uint64_t offset, void* dest, std::size_t count);
    // The open stream, for readers that take the file line by line.
    std::FILE* Stream() const { return file_; }

private:
    std::FILE* file_ = nullptr;
    std::uint64_t size_ = 0;
};
