// FlexModel import: the frame names can be listed for the frame choice, but
// no frame is turned into a mesh.

#include <cstdint>
#include <string>
#include <vector>

#include "flexformat/FlexFormat.h"
#include "mesh/MeshReaders.h"
#include "mesh/ReaderFile.h"

namespace {

// A false answer leaves `chunk` as it was. ListFrames uses that answer to notice that the file has
// no further chunk.
bool ReadChunkHeader(ReaderFile& file, std::uint64_t at, FlexChunkHeader& chunk)
{
    std::uint8_t bytes[kFlexChunkHeaderSize];
    if (!file.ReadAt(at, bytes, sizeof bytes))
        return false;
    chunk = DecodeChunkHeader(bytes);
    return true;
}

// Names are appended while frames are read, so a late failure leaves a partial list, which
// ListFlexFrames clears.
bool ListFrames(ReaderFile& file, std::vector<std::string>& names, std::string* reason)
{
    // The first chunk is the header; its data holds the frame count and size.
    FlexChunkHeader chunk;
    if (!ReadChunkHeader(file, 0, chunk) || GetFlexText(chunk.ident, kFlexIdentSize) != kFlexHeaderChunk.ident)
        return FailWith(reason, "the first chunk is not \"header\"");
    // A header chunk longer than kFlexHeaderSize is accepted: the first bytes are decoded, and the
    // walk still skips the chunk's full size.
    if (chunk.size < kFlexHeaderSize || !file.Holds(kFlexChunkHeaderSize, std::uint64_t(chunk.size)))
        return FailWith(reason, "the header chunk is too short or runs past the end of the file");
    std::uint8_t headerBytes[kFlexHeaderSize];
    if (!file.ReadAt(kFlexChunkHeaderSize, headerBytes, sizeof headerBytes))
        return FailWith(reason, "the file could not be read");
    const FlexHeader header = DecodeFlexHeader(headerBytes);

    // Chunk after chunk up to "frames"; versions are not examined.
    std::uint64_t at = kFlexChunkHeaderSize + std::uint64_t(chunk.size);
    for (;;) {
        // Each pass moves on by at least a chunk header, so even chunks of size 0 cannot keep the
        // loop going; it ends here when the file runs out.
        if (!ReadChunkHeader(file, at, chunk))
            return FailWith(reason, "no \"frames\" chunk");
        at += kFlexChunkHeaderSize;
        // This test comes before the size check because the size of the "frames" chunk is not
        // used: the file header's count and frame size give the range instead.
        if (GetFlexText(chunk.ident, kFlexIdentSize) == kFlexFramesChunk.ident)
            break;
        if (chunk.size < 0 || !file.Holds(at, std::uint64_t(chunk.size)))
            return FailWith(reason, "chunk \"" + GetFlexText(chunk.ident, kFlexIdentSize) +
                                    "\" runs past the end of the file");
        at += std::uint64_t(chunk.size);
    }

    if (header.frameCount < 0)
        return FailWith(reason, "negative frame count");
    if (header.frameSize < kFlexFrameHeaderSize)
        return FailWith(reason, "frame size " + std::to_string(header.frameSize) + " is below the " +
                                std::to_string(kFlexFrameHeaderSize) + " bytes of a frame header");
    // Both factors are known to be non-negative here and are widened before multiplying: 70000
    // frames of 70000 bytes make 4900000000, too much for 32 bits.
    if (!file.Holds(at, std::uint64_t(header.frameCount) * std::uint64_t(header.frameSize)))
        return FailWith(reason, "frames run past the end of the file");
    // Only each frame's header is read, but the step is the whole frame size, so the vertex data
    // is skipped.
    for (int f = 0; f < header.frameCount; ++f, at += std::uint64_t(header.frameSize)) {
        std::uint8_t frameHeader[kFlexFrameHeaderSize];
        if (!file.ReadAt(at, frameHeader, sizeof frameHeader))
            return FailWith(reason, "the file could not be read");
        names.push_back(GetFlexText(frameHeader + 24, kFlexFrameNameSize));
    }
    return true;
}

}  // namespace

int ListFlexFrames(const std::string& path, std::vector<std::string>& names, std::string* reason)
{
    names.clear();
    ReaderFile file;
    if (!file.Open(path, reason))
        return -1;
    if (!ListFrames(file, names, reason)) {
        names.clear();
        return -1;
    }
    return static_cast<int>(names.size());
}

int ReadFlexFrame(ModelMesh& /*mesh*/, const std::string& /*path*/, const std::string* /*frameName*/,
                  std::string* reason)
{
    SetReason(reason, "frames of FlexModel files cannot be imported");
    return -1;
}
