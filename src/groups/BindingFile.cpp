/*
 * Converts 37 triangle sets to and from one fixed-size block of bytes, and lets the user load or
 * save that block as a file. Loading runs from the dialog through a bounded read to decoding, and
 * saving from the dialog through encoding to SaveForUser. Both answer the path only on success, so
 * a caller can treat an empty answer as nothing done.
 */
#include "groups/BindingFile.h"

#include "platform/FileRead.h"
#include "flexformat/LittleEndian.h"
#include "platform/SaveForUser.h"

namespace {

constexpr std::size_t kFieldOffset = 20;
constexpr int kFieldBytes = TriangleSet::kBytes;  // 256
constexpr int kFieldBits = TriangleSet::kBits;    // 2048

// The bit field must end exactly at the record's end: 20 + 256 = 276.
static_assert(kFieldOffset + kFieldBytes == kBindingRecordSize);

const FileDialogRequest BindingFileDialog =
    FileDialogFor(".bnd", "Vardelin Binding Files (*.bnd)|*.bnd|All Files (*.*)|*.*||");

}  // namespace

std::vector<std::uint8_t> EncodeBindings(const ConstBindingSets& sets)
{
    // The zero fill matters for a null set: its record still gets a header, and its bit field
    // stays empty.
    std::vector<std::uint8_t> bytes(kBindingFileSize, 0);
    for (int b = 0; b < kBindingRecordCount; ++b) {
        std::uint8_t* record = bytes.data() + b * kBindingRecordSize;
        // Header words 1 to 3 describe an in-memory set; readers ignore them.
        PutInt32LE(record + 0, 0);
        PutInt32LE(record + 4, 0);
        PutInt32LE(record + 8, 0);
        PutInt32LE(record + 12, kFieldBytes);
        PutInt32LE(record + 16, kFieldBits);
        if (sets[b])
            sets[b]->CopyToBytes(record + kFieldOffset);
    }
    return bytes;
}

bool DecodeBindings(const std::vector<std::uint8_t>& bytes, const BindingSets& sets)
{
    // Checked before any set is touched, which keeps a failed decode free of partial changes. The
    // header words are not examined, not even the two counts.
    if (bytes.size() != kBindingFileSize)
        return false;
    for (int b = 0; b < kBindingRecordCount; ++b) {
        // A null entry skips its record without shifting the later ones. Record 2 starts at byte
        // 552, so its bit field is read from byte 572.
        if (sets[b])
            sets[b]->CopyFromBytes(bytes.data() + b * kBindingRecordSize + kFieldOffset);
    }
    return true;
}

std::optional<std::string> LoadBindingFile(FrameHost& host, const BindingSets& sets)
{
    host.SetStatusText("Enter a file name to load the bindings from...");
    std::optional<std::string> path = host.AskOpenFile(BindingFileDialog);
    if (!path)
        return std::nullopt;

    // One byte more than a valid file is enough to tell the size is wrong.
    std::vector<std::uint8_t> bytes;
    switch (ReadFileBytes(*path, bytes, kBindingFileSize + 1)) {
    case FileReadStatus::Ok:
        break;
    case FileReadStatus::CannotOpen:
        host.ShowMessage("Can't open '" + *path + "'.");
        host.SetStatusText(*path + ": " + WhyNotReadable(*path));
        return std::nullopt;
    case FileReadStatus::NoMemory:
    case FileReadStatus::ReadError:
        host.ShowMessage("Can't read binding data from '" + *path + "'.");
        return std::nullopt;
    }
    if (!DecodeBindings(bytes, sets)) {
        host.ShowMessage("'" + *path + "' does not appear to be a valid .bnd file.");
        return std::nullopt;
    }
    return path;
}

std::optional<std::string> SaveBindingFile(FrameHost& host, const ConstBindingSets& sets)
{
    host.SetStatusText("Enter a file name to save the bindings to...");
    std::optional<std::string> path = host.AskSaveFile(BindingFileDialog);
    if (!path)
        return std::nullopt;

    // Encoding waits until a path is chosen, so a cancelled dialog costs no work.
    if (!SaveForUser(host, *path, EncodeBindings(sets), "binding"))
        return std::nullopt;
    return path;
}
