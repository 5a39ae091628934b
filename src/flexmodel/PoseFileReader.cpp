/*
 * Serves single pose records from an open file. Open checks the header and the file size against
 * the promised count before any record can be read, and Read then fetches one record by index. The
 * two share next_, which tracks the stream position so that reading in order goes on without
 * seeking.
 */
#include "flexmodel/PoseFileReader.h"

#include <cstdint>

#include "flexmodel/PoseFile.h"
#include "platform/FileRead.h"

bool PoseFileReader::Open(const std::string& path, std::string* reason)
{
    // A reader can be opened again: the previous file is closed first, and a failed Open leaves
    // Count() at 0.
    Close();
    auto fail = [&](std::string text) {
        if (reason)
            *reason = std::move(text);
        Close();
        return false;
    };
    file_ = OpenRegularFile(path, reason);
    if (!file_)
        return false;
    // Records are read in order, about 36 to a buffer of this size: one read
    // of the file for many poses rather than one for every two.
    std::setvbuf(file_, nullptr, _IOFBF, 64 << 10);
    std::uint8_t head[kPoseFileHeaderSize] = {};
    if (std::fread(head, 1, sizeof head, file_) != sizeof head)
        return fail("the file is shorter than a pose file's header");
    const std::int32_t count = PoseFileRecordCount(head);
    if (count == 0)
        return fail("the header is not that of a pose file (version 4, at least one record)");
    std::uint64_t size = 0;
    std::string sizeReason;
    if (!OpenFileSize(file_, size, &sizeReason))
        return fail(sizeReason);
    const std::uint64_t needed = kPoseFileHeaderSize + std::uint64_t{PoseRecord::kByteSize} * std::uint64_t(count);
    if (size < needed)
        return fail("the file is " + std::to_string(size) + " bytes, too short for the " + std::to_string(count) +
                    " poses its header promises");
    count_ = count;
    // The header read has left the stream at offset 8, where record 0 starts, so the first Read(0)
    // needs no seek.
    next_ = 0;
    return true;
}

void PoseFileReader::Close()
{
    if (file_)
        std::fclose(file_);
    file_ = nullptr;
    count_ = 0;
    next_ = -1;
}

bool PoseFileReader::Read(int index, PoseRecord& record)
{
    if (!file_ || index < 0 || index >= count_)
        return false;
    long offset = static_cast<long>(kPoseFileHeaderSize + PoseRecord::kByteSize * static_cast<std::size_t>(index));
    std::uint8_t bytes[PoseRecord::kByteSize];
    const bool seek = index != next_;
    // The position counts as unknown until the read succeeds. After a failed seek or a short read,
    // the next call therefore seeks instead of trusting the old position.
    next_ = -1;
    if ((seek && std::fseek(file_, offset, SEEK_SET) != 0) || std::fread(bytes, 1, sizeof bytes, file_) != sizeof bytes)
        return false;
    next_ = index + 1;
    record.FromBytes(bytes);
    return true;
}
