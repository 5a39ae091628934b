/*
 * Loads and saves the bone lengths as one fixed-size block of bytes, with the host showing every
 * question and message. Both directions first settle a path through PathOrAsk and remember it in
 * the store, so the remembered path changes even when the read or write then fails. Reading checks
 * size and values before it touches the caller's array; writing encodes all lengths in memory
 * before SaveForUser gets them.
 */
#include "skeleton/BoneLengthFile.h"

#include <cstdint>
#include <vector>

#include "platform/FileRead.h"
#include "flexformat/LittleEndian.h"
#include "platform/SaveForUser.h"

namespace {

const FileDialogRequest BoneFileDialog =
    FileDialogFor(".bnz", "Vardelin Bone Files (*.bnz)|*.bnz|All Files (*.*)|*.*||");

// Written so that a NaN fails too.
bool IsValidLength(double v)
{
    // Zero is refused and exactly 64 is accepted; infinity fails the upper bound.
    return v > 0.0 && v <= kMaxBoneLength;
}

std::vector<std::uint8_t> EncodeBoneLengths(const double lengths[kBoneCount])
{
    std::vector<std::uint8_t> bytes(kBoneLengthFileSize);
    // Bone b sits at byte 8 * b, so the last one, bone 36, fills bytes 288 to 295 of the 296.
    for (int b = 0; b < kBoneCount; ++b)
        PutFloat64LE(bytes.data() + 8 * b, lengths[b]);
    return bytes;
}

}  // namespace

std::optional<std::string> BoneLengthFileStore::ReadBoneLengths(FrameHost& host, const std::string& path,
                                                                double lengths[kBoneCount])
{
    std::optional<std::string> chosen =
        PathOrAsk(host, path, FileDialogKind::Open, "Enter a file name to load the bones from...",
                  BoneFileDialog);
    if (!chosen)
        return std::nullopt;
    // Set before the file is opened, so a failed load still changes LoadPath; a cancelled dialog
    // does not.
    loadPath_ = *chosen;
    const std::string& file = loadPath_;

    // One byte more than a valid file is enough to tell the size is wrong.
    std::vector<std::uint8_t> bytes;
    switch (ReadFileBytes(file, bytes, kBoneLengthFileSize + 1)) {
    case FileReadStatus::Ok:
        break;
    case FileReadStatus::CannotOpen:
        host.ShowMessage("Can't open '" + file + "'.");
        host.SetStatusText(file + ": " + WhyNotReadable(file));
        return std::nullopt;
    case FileReadStatus::NoMemory:
    case FileReadStatus::ReadError:
        host.ShowMessage("Can't read bone data from '" + file + "'.");
        return std::nullopt;
    }
    // Catches short files as well as long ones. The loop below decodes 296 bytes without a further
    // bounds check and relies on this.
    if (bytes.size() != kBoneLengthFileSize) {
        host.ShowMessage("'" + file + "' does not appear to be a valid .bnz file.");
        return std::nullopt;
    }

    // Decoded into a local array first: a bad value at bone 20, say, must not leave the caller
    // with 20 new lengths and 17 old ones.
    double read[kBoneCount];
    for (int b = 0; b < kBoneCount; ++b) {
        read[b] = GetFloat64LE(bytes.data() + 8 * b);
        if (!IsValidLength(read[b])) {
            host.ShowMessage("Bone lengths are invlid (must be in range 0.0 - 64.0).");
            return std::nullopt;
        }
    }
    for (int b = 0; b < kBoneCount; ++b)
        lengths[b] = read[b];
    return loadPath_;
}

std::optional<std::string> BoneLengthFileStore::WriteBoneLengths(FrameHost& host, const std::string& path,
                                                                 const double lengths[kBoneCount])
{
    std::optional<std::string> chosen =
        PathOrAsk(host, path, FileDialogKind::Save, "Enter a file name to save the bones to...",
                  BoneFileDialog);
    if (!chosen)
        return std::nullopt;
    savePath_ = *chosen;
    const std::string& file = savePath_;

    // Three cases: a readable file needs the user's consent, a path that exists but can't be read
    // is refused, and a path that doesn't exist is written without a question.
    if (CanOpenForReading(file)) {
        if (!host.AskYesNo("OK to overwrite '" + file + "'?"))
            return std::nullopt;
    } else if (PathExists(file)) {
        // Something that exists but is not a readable file (a directory, a
        // file without read access) is never replaced.
        host.ShowMessage("Can't open '" + file + "'.");
        host.SetStatusText(file + ": " + WhyNotReadable(file));
        return std::nullopt;
    }

    if (!SaveForUser(host, file, EncodeBoneLengths(lengths), "bone"))
        return std::nullopt;
    return savePath_;
}
