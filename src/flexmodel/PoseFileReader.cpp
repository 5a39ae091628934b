#include "flexmodel/PoseFileReader.h"

#include <cstdint>

#include "flexmodel/PoseFile.h"
#include "platform/FileRead.h"

bool PoseFileReader::Open(const std::string& path)
{
    Close();
    file_ = OpenRegularFile(path, nullptr);
    if (!file_)
        return false;
    std::uint8_t head[kPoseFileHeaderSize] = {};
    bool valid = std::fread(head, 1, sizeof head, file_) == sizeof head && std::fseek(file_, 0, SEEK_END) == 0;
    std::int64_t length = valid ? static_cast<std::int64_t>(std::ftell(file_)) : -1;
    std::int32_t count = PoseFileRecordCount(head);
    valid = valid && count >= 1 &&
            length >= static_cast<std::int64_t>(kPoseFileHeaderSize) +
                          static_cast<std::int64_t>(PoseRecord::kByteSize) * count;
    if (!valid) {
        Close();
        return false;
    }
    count_ = count;
    return true;
}

void PoseFileReader::Close()
{
    if (file_)
        std::fclose(file_);
    file_ = nullptr;
    count_ = 0;
}

bool PoseFileReader::Read(int index, PoseRecord& record)
{
    if (!file_ || index < 0 || index >= count_)
        return false;
    long offset = static_cast<long>(kPoseFileHeaderSize + PoseRecord::kByteSize * static_cast<std::size_t>(index));
    std::uint8_t bytes[PoseRecord::kByteSize];
    if (std::fseek(file_, offset, SEEK_SET) != 0 || std::fread(bytes, 1, sizeof bytes, file_) != sizeof bytes)
        return false;
    record.FromBytes(bytes);
    return true;
}
