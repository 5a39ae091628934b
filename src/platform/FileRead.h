#pragma once
// Reading a user's file whole, for the file commands that load one.

#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

enum class FileReadStatus {
    Ok,
    CannotOpen,  // missing, not readable, or not a regular file
    NoMemory,    // the buffer for its bytes could not be allocated
    ReadError,   // opened, but reading failed part way
};

// Stores `text` in *reason when the caller asked for one.
inline void SetReason(std::string* reason, std::string text)
{
    if (reason != nullptr)
        *reason = std::move(text);
}

// Opens a regular file for binary reading; null, with the reason, for
// anything else. The open never blocks: a pipe or device named like an input
// file is refused before it is read, so it cannot hang the reader or feed it
// endlessly.
std::FILE* OpenRegularFile(const std::string& path, std::string* reason);

// The size of an open file, whatever happens to its path meanwhile; false,
// with the reason, when it cannot be told.
bool OpenFileSize(std::FILE* file, std::uint64_t& size, std::string* reason);

// Reads the file at `path` into `bytes`, at most `maxBytes` of it. The file's
// size is only a hint: reading goes on to the end of the file, so a file that
// changes meanwhile cannot make the buffer and its contents disagree.
FileReadStatus ReadFileBytes(const std::string& path, std::vector<std::uint8_t>& bytes,
                             std::uint64_t maxBytes = std::numeric_limits<std::uint64_t>::max());

// Reads the first `count` bytes of the file at `path`, for formats whose
// header tells how much of the file they use. A file shorter than that is
// not read at all (Ok with no bytes), so nothing is allocated for it.
FileReadStatus ReadFileStart(const std::string& path, std::vector<std::uint8_t>& bytes, std::uint64_t count);

// Why the file at `path` cannot be opened for reading ("not a regular
// file", "cannot open the file (Permission denied)", ...), for the log line
// after a "Can't open" message; empty when it can.
std::string WhyNotReadable(const std::string& path);

// True when `path` names a regular file that opens for reading.
bool CanOpenForReading(const std::string& path);

// True when something (a file, a directory, ...) is at `path`. A file command
// never replaces an existing thing it could not open for reading.
bool PathExists(const std::string& path);
