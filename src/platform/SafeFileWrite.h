#pragma once
// Replacing a user's file without ever leaving it half written.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

enum class FileWriteStatus {
    Ok,
    Refused,        // the target is not a regular file the user may write
    CannotCreate,   // no temporary file could be made beside the target
    CannotWrite,    // writing, flushing or closing the temporary file failed
    CannotReplace,  // the temporary file could not be renamed over the target
};

// A new file written beside its target under a temporary name and renamed
// over it only when complete and on disk. Until then, and on any failure or
// a stopping signal, the target stays exactly as it was and the temporary
// file is removed. Only a regular file the user may write (or nothing) is
// replaced; a symbolic link keeps pointing at the file it names, which is the
// one replaced; a replaced file keeps its permission bits and, where allowed,
// its owner.
class ReplacingFile {
public:
    ReplacingFile() = default;
    ~ReplacingFile() { Abandon(); }
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // Checks the target and creates the temporary file. `error`, when given,
    // receives a short reason for the log.
    FileWriteStatus Open(const std::string& path, std::string* error = nullptr);
    // Where the bytes go until Commit; null unless open.
    std::FILE* Stream() const { return stream_; }
    // The file that will be replaced (the path with its links followed).
    const std::string& Target() const { return target_; }
    // Flushes the file to disk and closes it, ready for Commit, which
    // otherwise does this itself. A failure abandons the file. Another
    // thread may flush while this one commits a different file: their
    // flushes then share the file system's journal commit.
    FileWriteStatus Flush(std::string* error = nullptr);
    // Flushes the file to disk (unless Flush did) and renames it over the
    // target, then makes the rename durable by flushing the directory; a
    // caller replacing several files in one directory may leave that to one
    // FlushDirectoryOf after the last.
    enum class DirectoryFlush { Now, Later };
    FileWriteStatus Commit(std::string* error = nullptr, DirectoryFlush directory = DirectoryFlush::Now);
    // Closes and removes the temporary file; the target is untouched.
    void Abandon();

private:
    std::FILE* stream_ = nullptr;
    std::string target_;
    std::string temporary_;
    int ticket_ = -1;
    bool flushed_ = false;  // on disk and closed, waiting for the rename
};

// Makes the renames in the directory that holds `path` durable.
void FlushDirectoryOf(const std::string& path);

// Starts putting what has been written to `file` so far on disk, without
// waiting for it, so that the flush before a long file's rename finds little
// left to do. False when the stream's buffer could not be written.
bool StartWritingBack(std::FILE* file);

// Replaces `path` with `bytes` through a ReplacingFile.
FileWriteStatus WriteFileReplacing(const std::string& path, const std::vector<std::uint8_t>& bytes,
                                   std::string* error = nullptr);
