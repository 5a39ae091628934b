/*
 * Turns pose files into record lists and back, and carries out the Load Pose and Save Pose
 * dialogues around them. A load goes from path to bytes to records: LoadPoseFile checks the
 * header, reads the promised length and passes the bytes to DecodePoseFile, and the caller turns
 * the outcome into a message. A save loads the existing file first, changes the list in memory,
 * encodes all of it and hands the bytes to SaveForUser. The store keeps two paths between calls,
 * each set once a path is known and before that file is loaded.
 */
#include "flexmodel/PoseFile.h"

#include <limits>
#include <new>

#include "platform/FileRead.h"
#include "flexformat/LittleEndian.h"
#include "platform/SaveForUser.h"

namespace {

const char* const kNoMemoryForExisting = "Can't allocate memory to read existing pose data.";
constexpr std::size_t kMaxNameLength = PoseRecord::kNameSize - 1;

const FileDialogRequest PoseFileDialog = PoseFileDialogRequest();

std::string IncorrectFormat(const std::string& path)
{
    return "Incorrect pose format in '" + path + "'.";
}

// A name split before its trailing digits; the first character always stays
// in the prefix ("walk12" is walk/12, "12" is 1/2, "walk" is walk/0). At most
// 15 digits follow the prefix of a 16-byte name, so 64 bits hold any number.
struct NameKey {
    std::string prefix;
    std::int64_t number = 0;
};

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// For "walk12" stop moves from 5 to 3, giving "walk" and 12. Leading zeros are lost in the number,
// so "walk02" and "walk2" have equal keys though they are different names. The empty case returns
// early because size() - 1 would wrap round.
NameKey SplitName(const std::string& name)
{
    NameKey key;
    if (name.empty())
        return key;
    std::size_t stop = name.size() - 1;
    while (stop > 0 && IsDigit(name[stop]))
        --stop;
    key.prefix = name.substr(0, stop + 1);
    for (std::size_t i = stop + 1; i < name.size(); ++i)
        key.number = key.number * 10 + (name[i] - '0');
    return key;
}

// The first match wins: if a file holds the same name twice, a load returns and a save replaces
// the earlier record. The comparison is exact, including upper and lower case.
std::optional<std::size_t> FindByName(const std::vector<PoseRecord>& records, const std::string& name)
{
    for (std::size_t i = 0; i < records.size(); ++i)
        if (records[i].Name() == name)
            return i;
    return std::nullopt;
}

enum class LoadOutcome { Ok, CannotOpen, NoMemory, ReadError, BadFormat };

// Leaves records empty on every outcome but Ok. WritePose depends on that when the file does not
// exist yet and it goes on with an empty list.
LoadOutcome LoadPoseFile(const std::string& path, std::vector<PoseRecord>& records)
{
    records.clear();
    auto read = [&](std::vector<std::uint8_t>& bytes, std::uint64_t count) {
        switch (ReadFileStart(path, bytes, count)) {
        case FileReadStatus::Ok:
            return LoadOutcome::Ok;
        case FileReadStatus::CannotOpen:
            return LoadOutcome::CannotOpen;
        case FileReadStatus::NoMemory:
            return LoadOutcome::NoMemory;
        case FileReadStatus::ReadError:
            return LoadOutcome::ReadError;
        }
        return LoadOutcome::ReadError;
    };
    // The header says how much of the file holds records: a file it declares
    // wrong, or too short for what it promises, is refused before the rest is
    // read, and bytes past the last record are never read at all.
    std::vector<std::uint8_t> bytes;
    if (LoadOutcome outcome = read(bytes, kPoseFileHeaderSize); outcome != LoadOutcome::Ok)
        return outcome;
    // Fewer than 8 bytes counts as 0 records, which keeps PoseFileRecordCount from reading beyond
    // the end of the vector.
    const std::int32_t count = bytes.size() == kPoseFileHeaderSize ? PoseFileRecordCount(bytes.data()) : 0;
    if (count == 0)
        return LoadOutcome::BadFormat;
    // This read starts at offset 0 again, since DecodePoseFile wants the header and the records in
    // one block. Three records ask for 8 + 3 * 1792 = 5384 bytes; count is widened first so that
    // the product is formed in 64 bits.
    if (LoadOutcome outcome = read(bytes, kPoseFileHeaderSize + std::uint64_t(count) * PoseRecord::kByteSize);
        outcome != LoadOutcome::Ok)
        return outcome;
    // Decoding allocates the record list, whose size comes from the file. Running out of memory
    // there becomes an outcome the user can be told about.
    try {
        return DecodePoseFile(bytes, records) ? LoadOutcome::Ok : LoadOutcome::BadFormat;
    } catch (const std::bad_alloc&) {
        records.clear();
        return LoadOutcome::NoMemory;
    }
}

}  // namespace

FileDialogRequest PoseFileDialogRequest()
{
    return FileDialogFor(".spz", "Vardelin Pose Files (*.spz)|*.spz|All Files (*.*)|*.*||");
}

// Needs 8 readable bytes. Since a valid count is at least 1, 0 is free to mean refusal, and
// negative counts end up there too, so callers can convert the result to an unsigned type.
std::int32_t PoseFileRecordCount(const std::uint8_t* header)
{
    const std::int32_t count = GetInt32LE(header);
    return GetInt32LE(header + 4) == kPoseFileVersion && count >= 1 ? count : 0;
}

bool DecodePoseFile(const std::vector<std::uint8_t>& bytes, std::vector<PoseRecord>& records)
{
    records.clear();
    if (bytes.size() < kPoseFileHeaderSize)
        return false;
    const std::int32_t count = PoseFileRecordCount(bytes.data());
    if (count == 0)
        return false;
    // count < 2^31, so the size fits easily in 64 bits.
    const std::uint64_t needed = kPoseFileHeaderSize + std::uint64_t(count) * PoseRecord::kByteSize;
    // Tested before the resize, so a header that promises more than the bytes hold costs no
    // allocation.
    if (bytes.size() < needed)
        return false;
    records.resize(static_cast<std::size_t>(count));
    // Record i begins at 8 + i * 1792, so record 2 is at offset 3592.
    for (std::size_t i = 0; i < records.size(); ++i)
        records[i].FromBytes(bytes.data() + kPoseFileHeaderSize + i * PoseRecord::kByteSize);
    return true;
}

// The count is narrowed to 32 bits here without a test, so the caller must keep the total within
// int32 range; WritePose does so before it adds a record.
std::vector<std::uint8_t> EncodePoseFile(const std::vector<PoseRecord>& records)
{
    std::vector<std::uint8_t> bytes(kPoseFileHeaderSize + records.size() * PoseRecord::kByteSize);
    PutInt32LE(bytes.data(), static_cast<std::int32_t>(records.size()));
    PutInt32LE(bytes.data() + 4, kPoseFileVersion);
    for (std::size_t i = 0; i < records.size(); ++i)
        records[i].ToBytes(bytes.data() + kPoseFileHeaderSize + i * PoseRecord::kByteSize);
    return bytes;
}

bool ReadPoseFileRecords(const std::string& path, std::vector<PoseRecord>& records, std::string& error)
{
    switch (LoadPoseFile(path, records)) {
    case LoadOutcome::Ok:
        error.clear();
        return true;
    case LoadOutcome::CannotOpen:
        error = "Can't open '" + path + "'.";
        break;
    case LoadOutcome::NoMemory:
        error = "Can't allocate memory for pose data.";
        break;
    case LoadOutcome::ReadError:
        error = "Can't read pose data from '" + path + "'.";
        break;
    case LoadOutcome::BadFormat:
        error = IncorrectFormat(path);
        break;
    }
    return false;
}

// Given walk1, walk3, run1, adding "walk2" passes walk1 and stops at walk3, so the result is 1.
// Adding "walk9" passes both walk records and stops at run1, so the result is 2. The records are
// not sorted first: the scan takes them in the order they stand.
std::size_t PoseInsertPosition(const std::vector<PoseRecord>& records, const std::string& name)
{
    const NameKey key = SplitName(name);
    bool prefixSeen = false;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const NameKey other = SplitName(records[i].Name());
        if (other.prefix == key.prefix) {
            prefixSeen = true;
            // Strictly greater, so a new record goes after those with an equal number.
            if (other.number > key.number)
                return i;
        } else if (prefixSeen) {
            // The first run of this prefix has ended; a later run of the same prefix is not looked
            // at.
            return i;
        }
    }
    return records.size();
}

std::optional<std::string> PoseFileStore::ReadPose(FrameHost& host, const std::string& path,
                                                   const std::string* frameName, std::string& recordName,
                                                   PoseRecord& record)
{
    std::optional<std::string> chosen =
        PathOrAsk(host, path, FileDialogKind::Open, "Enter a file name to load pose information from...",
                  PoseFileDialog);
    if (!chosen)
        return std::nullopt;
    // Set before loading, so LoadPath() names this file even when the load then fails or the user
    // cancels the frame question.
    loadPath_ = *chosen;
    const std::string& file = loadPath_;

    std::vector<PoseRecord> records;
    std::string error;
    if (!ReadPoseFileRecords(file, records, error)) {
        host.ShowMessage(error);
        // The message box gives the general failure and the status line the system's reason. With
        // no reason to give, the status text is left alone.
        if (std::string reason = WhyNotReadable(file); !reason.empty())
            host.SetStatusText(file + ": " + reason);
        return std::nullopt;
    }

    // Stays 0 for a file of one record, where neither a question nor a name search takes place.
    std::size_t index = 0;
    if (records.size() > 1) {
        std::string name;
        if (frameName) {
            name = *frameName;
        } else {
            std::vector<std::string> names;
            names.reserve(records.size());
            for (const PoseRecord& r : records)
                names.push_back(r.Name());
            std::optional<std::string> answer = host.AskFrameName(names);
            if (!answer)
                return std::nullopt;
            name = *answer;
        }
        // Stored names have at most 15 characters, so a longer request is cut to that length;
        // otherwise it could not match the record it was saved as.
        name = name.substr(0, kMaxNameLength);
        std::optional<std::size_t> found = FindByName(records, name);
        if (!found) {
            host.ShowMessage("Pose file '" + file + "' does not have a frame named '" + name + "'.");
            return std::nullopt;
        }
        index = *found;
    }

    record = records[index];
    recordName = record.Name();
    return loadPath_;
}

// The pose name is settled first, then the file, then the overwrite question, and a cancel at any
// of them leaves the file unwritten.
std::optional<std::string> PoseFileStore::WritePose(FrameHost& host, const std::string& path,
                                                    const std::string* poseName, const PoseRecord& record,
                                                    std::string& nameUsed)
{
    // A copy is renamed, so the caller's record keeps its own name.
    PoseRecord newRecord = record;
    if (poseName) {
        newRecord.SetName(*poseName);
    } else {
        std::optional<std::string> answer = host.AskPoseName();
        if (!answer)
            return std::nullopt;
        newRecord.SetName(*answer);
    }
    // Read back from the record, so the search, the overwrite question and nameUsed all work with
    // the name as stored, not as typed.
    const std::string name = newRecord.Name();

    std::optional<std::string> chosen =
        PathOrAsk(host, path, FileDialogKind::Save, "Enter a file name to save the pose to...",
                  PoseFileDialog);
    if (!chosen)
        return std::nullopt;
    savePath_ = *chosen;
    const std::string& file = savePath_;

    std::vector<PoseRecord> records;
    switch (LoadPoseFile(file, records)) {
    case LoadOutcome::Ok:
        break;
    case LoadOutcome::CannotOpen:
        // Something that exists but cannot be read (a directory, a file
        // without read access) is not replaced by a file of one pose.
        if (PathExists(file)) {
            host.ShowMessage("Can't open '" + file + "'.");
            host.SetStatusText(file + ": " + WhyNotReadable(file));
            return std::nullopt;
        }
        // Nothing exists at this path: records is empty and the save creates a file of one pose.
        break;
    case LoadOutcome::NoMemory:
        host.ShowMessage(kNoMemoryForExisting);
        return std::nullopt;
    case LoadOutcome::ReadError:
        host.ShowMessage("Can't read existing pose data from '" + file + "'.");
        return std::nullopt;
    case LoadOutcome::BadFormat:
        host.ShowMessage(IncorrectFormat(file));
        return std::nullopt;
    }

    std::optional<std::size_t> existing = FindByName(records, name);
    if (existing && !host.AskYesNo("OK to overwrite '" + ("'" + name + "' in " + file) + "'?"))
        return std::nullopt;

    // The count field is a signed 32-bit number and must still hold the total.
    if (!existing && records.size() >= std::size_t(std::numeric_limits<std::int32_t>::max())) {
        host.ShowMessage(kNoMemoryForExisting);
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes;
    try {
        // A replaced record keeps its place in the file; a new one is inserted by prefix and
        // number. Both the insertion and the encoding can run out of memory, and the file on disk
        // has not been touched at that point.
        if (existing)
            records[*existing] = newRecord;
        else
            records.insert(records.begin() + static_cast<std::ptrdiff_t>(PoseInsertPosition(records, name)),
                           newRecord);
        bytes = EncodePoseFile(records);
    } catch (const std::bad_alloc&) {
        host.ShowMessage(kNoMemoryForExisting);
        return std::nullopt;
    }

    if (!SaveForUser(host, file, bytes, "pose"))
        return std::nullopt;
    // Set only after the save succeeded, so a failed one leaves the caller's value unchanged.
    nameUsed = name;
    return savePath_;
}
