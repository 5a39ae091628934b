/*
 * Maps a file in one piece through OpenRegularFile, dropping any earlier mapping first, so spans
 * taken from Bytes() end with the next Open, Close or the destructor. After a failed Open the
 * object is empty.
 */
#include "platform/MappedFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/mman.h>
#include <sys/stat.h>

#include "platform/FileRead.h"

bool MappedFile::Open(const std::string& path, std::string* reason, int* errorNumber)
{
    Close();
    errno = 0;
    std::FILE* file = OpenRegularFile(path, reason);
    if (file == nullptr) {
        if (errorNumber)
            *errorNumber = errno;
        return false;
    }
    struct stat info {};
    bool ok = ::fstat(::fileno(file), &info) == 0 && info.st_size >= 0 &&
              static_cast<std::uint64_t>(info.st_size) <= SIZE_MAX;
    // Taken before fclose can change errno; a size too big for size_t sets no errno of its own, so
    // EFBIG stands in.
    int code = ok ? 0 : (errno ? errno : EFBIG);
    // mmap refuses a length of zero, so an empty file succeeds with no mapping and an empty span.
    if (ok && info.st_size > 0) {
        void* at = ::mmap(nullptr, static_cast<std::size_t>(info.st_size), PROT_READ, MAP_PRIVATE, ::fileno(file), 0);
        if (at == MAP_FAILED) {
            ok = false;
            code = errno;
        } else {
            data_ = static_cast<const std::uint8_t*>(at);
            size_ = static_cast<std::size_t>(info.st_size);
            mapped_ = true;
        }
    }
    // The mapping stays valid without the descriptor.
    std::fclose(file);
    if (!ok) {
        if (reason)
            *reason = std::string("cannot map the file (") + std::strerror(code) + ")";
        if (errorNumber)
            *errorNumber = code;
    }
    return ok;
}

void MappedFile::Close()
{
    if (mapped_)
        ::munmap(const_cast<std::uint8_t*>(data_), size_);
    data_ = nullptr;
    size_ = 0;
    mapped_ = false;
}
