#pragma once
// Replacing a user's file without ever leaving it half written.

#include <cstdint>
#include <string>
#include <vector>

enum class FileWriteStatus {
    Ok,
    CannotCreate,   // no temporary file could be made beside the target
    CannotWrite,    // writing, flushing or closing the temporary file failed
    CannotReplace,  // the temporary file could not be renamed over the target
};

// Writes `bytes` to a new file in the target's directory, flushes it to disk,
// then renames it over `path`. On any failure the temporary file is removed
// and whatever was at `path` is left exactly as it was. An existing file keeps
// its permission bits; a symbolic link keeps pointing at the file it names,
// which is the one replaced. `error`, when given, receives a short reason for
// the log.
FileWriteStatus WriteFileReplacing(const std::string& path, const std::vector<std::uint8_t>& bytes,
                                   std::string* error = nullptr);
