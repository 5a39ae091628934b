#pragma once
// A regular file's bytes mapped read-only into memory: a large file costs no
// allocation and a reader touches only the pages it looks at, so a file is
// judged by its first bytes however big it is.

#include <cstdint>
#include <span>
#include <string>

class MappedFile {
public:
    MappedFile() = default;
    ~MappedFile() { Close(); }
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    // Maps the regular file at `path` (opened without blocking, so a pipe or
    // device is refused at once). False, with the reason and the system's
    // error number, when it cannot.
    bool Open(const std::string& path, std::string* reason, int* errorNumber = nullptr);
    void Close();
    std::span<const std::uint8_t> Bytes() const { return {data_, size_}; }

private:
    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    bool mapped_ = false;
};
