/*
 * Turns each record into bytes in a temporary vector through an Append function and passes them to
 * WriteFlexBytes, where the file is written. Nothing is kept between calls but the file's own
 * position, so records land in call order. A chunk of unknown size takes a provisional header
 * first, then its contents, then a rewrite at the stored position.
 */
#include "flexformat/FlexWriter.h"

#include <vector>

#include "flexformat/LittleEndian.h"

namespace {

// Encoding runs before the file is looked at; a null file is turned down afterwards, in
// WriteFlexBytes.
template <class Encode>
bool WriteEncoded(std::FILE* file, Encode&& encode)
{
    std::vector<std::uint8_t> bytes;
    encode(bytes);
    return WriteFlexBytes(file, bytes);
}

}  // namespace

bool WriteFlexBytes(std::FILE* file, std::span<const std::uint8_t> bytes)
{
    if (file == nullptr)
        return false;
    // Nothing to write counts as success, but only after the null check, so a null file fails even
    // with no bytes.
    if (bytes.empty())
        return true;
    // With an element size of 1, fwrite returns a count of bytes: 30 of 40 gives false, and those
    // 30 may already be in the file.
    return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
}

bool WriteChunkHeader(std::FILE* file, const char* ident, std::int32_t version, std::int32_t size)
{
    return WriteEncoded(file, [&](auto& out) { AppendChunkHeader(out, ident, version, size); });
}

bool WriteChunkHeader(std::FILE* file, const FlexChunkKind& kind, std::int32_t size)
{
    return WriteChunkHeader(file, kind.ident, kind.version, size);
}

bool WriteProvisionalChunkHeader(std::FILE* file, const FlexChunkKind& kind, std::int32_t size, long* position)
{
    if (file == nullptr)
        return false;
    long at = std::ftell(file);
    // ftell gives -1 where the stream has no position, such as a pipe; `*position` is then left
    // unset and nothing is written.
    if (at < 0)
        return false;
    *position = at;
    return WriteChunkHeader(file, kind, size);
}

bool RewriteChunkHeader(std::FILE* file, long position, const FlexChunkKind& kind, std::int32_t size)
{
    if (file == nullptr || std::fseek(file, position, SEEK_SET) != 0)
        return false;
    // Kept in a variable so that the seek to the end is made even when this write fails.
    bool written = WriteChunkHeader(file, kind, size);
    return std::fseek(file, 0, SEEK_END) == 0 && written;
}

bool WriteFlexHeader(std::FILE* file, const FlexHeader& header)
{
    return WriteEncoded(file, [&](auto& out) { AppendFlexHeader(out, header); });
}

bool RewriteFlexHeader(std::FILE* file, const FlexHeader& header)
{
    if (file == nullptr)
        return false;
    long resume = std::ftell(file);
    if (resume < 0 || std::fseek(file, kFlexHeaderDataOffset, SEEK_SET) != 0)
        return false;
    bool written = WriteFlexHeader(file, header);
    // The seek stands first in the condition, so the old position is restored whether or not the
    // write succeeded.
    return std::fseek(file, resume, SEEK_SET) == 0 && written;
}

bool WriteTextField(std::FILE* file, const char* text, std::size_t width)
{
    return WriteEncoded(file, [&](auto& out) { AppendTextField(out, text, width); });
}

bool WriteInt16LE(std::FILE* file, std::int16_t value)
{
    return WriteEncoded(file, [&](auto& out) { AppendInt16LE(out, value); });
}

bool WriteInt32LE(std::FILE* file, std::int32_t value)
{
    return WriteEncoded(file, [&](auto& out) { AppendInt32LE(out, value); });
}

bool WriteFloat32LE(std::FILE* file, float value)
{
    return WriteEncoded(file, [&](auto& out) { AppendFloat32LE(out, value); });
}

bool WriteFlexVec3(std::FILE* file, const FlexVec3& v)
{
    return WriteEncoded(file, [&](auto& out) { AppendFlexVec3(out, v); });
}

bool WriteFlexTexCoord(std::FILE* file, const FlexTexCoord& texCoord)
{
    return WriteEncoded(file, [&](auto& out) { AppendFlexTexCoord(out, texCoord); });
}

bool WriteFlexTriangle(std::FILE* file, const FlexTriangle& triangle)
{
    return WriteEncoded(file, [&](auto& out) { AppendFlexTriangle(out, triangle); });
}

bool WriteFlexFrame(std::FILE* file, const FlexFrame& frame)
{
    return WriteEncoded(file, [&](auto& out) { AppendFlexFrame(out, frame); });
}

bool WriteFlexGlVertex(std::FILE* file, const FlexGlVertex& vertex)
{
    return WriteEncoded(file, [&](auto& out) { AppendFlexGlVertex(out, vertex); });
}

bool WriteMeshNode(std::FILE* file, const MeshNode& node)
{
    return WriteEncoded(file, [&](auto& out) { AppendMeshNode(out, node); });
}

bool WriteFlexPointSet(std::FILE* file, const FlexPointSet& points)
{
    return WriteEncoded(file, [&](auto& out) { AppendFlexPointSet(out, points); });
}
