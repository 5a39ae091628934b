#pragma once
// Pose files (.spz): a list of named skeleton poses.
//
//   offset 0  int32  count    number of records, at least 1
//   offset 4  int32  version  always 4
//   offset 8  PoseRecord[count], 1,792 bytes each
//
// All little-endian. A file is valid when its version is 4, its count is at
// least 1 and it is long enough to hold count records; bytes after the last
// record are ignored.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/FrameHost.h"
#include "skeleton/PoseRecord.h"

inline constexpr std::int32_t kPoseFileVersion = 4;
inline constexpr std::size_t kPoseFileHeaderSize = 8;

// The file dialog for choosing a pose file.
FileDialogRequest PoseFileDialogRequest();

// The record count a pose file's 8-byte header declares, or 0 when the
// header is not that of a valid pose file (wrong version, count below 1).
std::int32_t PoseFileRecordCount(const std::uint8_t* header);

// Checks the header and size of a pose file's bytes and decodes its records in
// file order. False when the bytes are not a valid pose file.
bool DecodePoseFile(const std::vector<std::uint8_t>& bytes, std::vector<PoseRecord>& records);

// The bytes of a pose file holding `records` (at least one).
std::vector<std::uint8_t> EncodePoseFile(const std::vector<PoseRecord>& records);

// Reads every record of the pose file at `path` in file order, for the
// exporter. On failure `records` is empty and `error` holds the message to
// show ("Can't open '...'.", "Incorrect pose format in '...'.", ...).
bool ReadPoseFileRecords(const std::string& path, std::vector<PoseRecord>& records, std::string& error);

// Where a record named `name` goes among `records` when it is added: after the
// records of the same prefix whose numbers are not greater than its own, or at
// the end when no record has its prefix. (Prefix and number: the name split
// before its trailing digits, keeping the first character in the prefix.)
std::size_t PoseInsertPosition(const std::vector<PoseRecord>& records, const std::string& name);

// Load Pose and Save Pose: the dialogs, messages and the two paths the run
// remembers (the last file loaded from, the last file saved to).
class PoseFileStore {
public:
    // Reads one record. An empty `path` asks for a file; a null `frameName`
    // asks for one when the file has more than one record (a file of one record
    // gives that record whatever name was asked for). Returns the remembered
    // load path, or nothing after a failure (shown to the user) or a cancel;
    // the outputs change only on success.
    std::optional<std::string> ReadPose(FrameHost& host, const std::string& path, const std::string* frameName,
                                        std::string& recordName, PoseRecord& record);

    // Stores `record` under a name (at most 15 characters; a null `poseName`
    // asks for one) in the file at `path` (empty: asks), replacing a record of
    // that name after the user agrees, or adding it in name order. The file is
    // replaced whole and only once the new contents are completely written.
    // Returns the remembered save path, or nothing after a failure, a refused
    // overwrite or a cancel.
    std::optional<std::string> WritePose(FrameHost& host, const std::string& path, const std::string* poseName,
                                         const PoseRecord& record, std::string& nameUsed);

    const std::string& LoadPath() const { return loadPath_; }
    const std::string& SavePath() const { return savePath_; }

private:
    std::string loadPath_;
    std::string savePath_;
};
