/*
 * Converts the model format's records between structs and their little-endian bytes. The Append
 * functions add a record to the end of a byte vector, and the Decode functions read one at fixed
 * offsets from a pointer. Where a record has both, the two must keep the same field order and
 * widths. The Decode functions get no buffer length, so the caller must make sure that the whole
 * record is there.
 */
#include "flexformat/FlexFormat.h"

#include <cstddef>
#include <cstring>

#include "flexformat/LittleEndian.h"

namespace {

// Length of the text in a fixed-width field that may lack a terminating NUL.
std::size_t BoundedLength(const char* text, std::size_t width)
{
    // The width is tested before the character is read, so a field filled to its last byte is not
    // overrun.
    std::size_t length = 0;
    while (length < width && text[length] != '\0')
        ++length;
    return length;
}

}  // namespace

void SetFlexBit(std::array<std::uint8_t, kFlexBitFieldSize>& bits, int index)
{
    // Indices outside the field are ignored here and read as false in TestFlexBit; 256 bytes give
    // the valid range 0 to 2047.
    if (index < 0 || index >= kFlexBitFieldSize * 8)
        return;
    // Bits count from the lowest of each byte: index 10 sets bit 2 of byte 1, the value 4.
    bits[static_cast<std::size_t>(index / 8)] |= static_cast<std::uint8_t>(1u << (index % 8));
}

bool TestFlexBit(const std::array<std::uint8_t, kFlexBitFieldSize>& bits, int index)
{
    if (index < 0 || index >= kFlexBitFieldSize * 8)
        return false;
    return (bits[static_cast<std::size_t>(index / 8)] >> (index % 8)) & 1u;
}

// Zeroing the whole field first gives defined padding and the terminator. At most width - 1
// characters are copied, so "abcdef" in a field of 4 becomes "abc" and a NUL. A null text leaves
// the field all zeros.
void SetFlexText(char* field, std::size_t width, const char* text)
{
    std::memset(field, 0, width);
    if (text != nullptr && width > 0)
        std::memcpy(field, text, BoundedLength(text, width - 1));
}

// Accepts fields without a NUL, in which case the text is the full width.
std::string GetFlexText(const char* field, std::size_t width)
{
    return std::string(field, BoundedLength(field, width));
}

std::string GetFlexText(const std::uint8_t* field, std::size_t width)
{
    return GetFlexText(reinterpret_cast<const char*>(field), width);
}

void AppendTextField(std::vector<std::uint8_t>& out, const char* text, std::size_t width)
{
    // Kept as an index because resize may move the storage; the pointer is formed only afterwards.
    std::size_t start = out.size();
    out.resize(start + width, 0);
    SetFlexText(reinterpret_cast<char*>(out.data() + start), width, text);
}

// Writes 40 bytes: the identifier in 32, then version and size. The size counts only the data
// behind this header, as WalkFlexChunks adds the header's length itself.
void AppendChunkHeader(std::vector<std::uint8_t>& out, const char* ident, std::int32_t version, std::int32_t size)
{
    AppendTextField(out, ident, kFlexIdentSize);
    AppendInt32LE(out, version);
    AppendInt32LE(out, size);
}

void AppendFlexVec3(std::vector<std::uint8_t>& out, const FlexVec3& v)
{
    AppendFloat32LE(out, v.x);
    AppendFloat32LE(out, v.y);
    AppendFloat32LE(out, v.z);
}

void AppendFlexHeader(std::vector<std::uint8_t>& out, const FlexHeader& h)
{
    // The order of this list is the file layout and must match the one in DecodeFlexHeader.
    for (std::int32_t value : {h.skinWidth, h.skinHeight, h.frameSize, h.skinCount, h.vertexCount,
                               h.texCoordCount, h.triangleCount, h.glWordCount, h.frameCount, h.meshNodeCount})
        AppendInt32LE(out, value);
}

void AppendFlexFrame(std::vector<std::uint8_t>& out, const FlexFrame& frame)
{
    AppendFlexVec3(out, frame.scale);
    AppendFlexVec3(out, frame.translate);
    // The name field is copied at full width, whatever follows its NUL included, so the vertices
    // start at a fixed offset.
    out.insert(out.end(), frame.name, frame.name + kFlexFrameNameSize);
    // A vertex's four bytes are stored as they lie in memory, in one copy.
    static_assert(sizeof(FlexVertex) == kFlexVertexSize && offsetof(FlexVertex, x) == 0 &&
                  offsetof(FlexVertex, y) == 1 && offsetof(FlexVertex, z) == 2 && offsetof(FlexVertex, normalIndex) == 3);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(frame.vertices.data());
    out.insert(out.end(), bytes, bytes + kFlexVertexSize * frame.vertices.size());
}

void AppendFlexTexCoord(std::vector<std::uint8_t>& out, const FlexTexCoord& texCoord)
{
    AppendInt16LE(out, texCoord.s);
    AppendInt16LE(out, texCoord.t);
}

void AppendFlexTriangle(std::vector<std::uint8_t>& out, const FlexTriangle& triangle)
{
    // All vertex indices come first, then all texture coordinate indices; they are not
    // interleaved.
    for (std::int16_t index : triangle.vertex)
        AppendInt16LE(out, index);
    for (std::int16_t index : triangle.texCoord)
        AppendInt16LE(out, index);
}

void AppendFlexGlVertex(std::vector<std::uint8_t>& out, const FlexGlVertex& vertex)
{
    AppendFloat32LE(out, vertex.s);
    AppendFloat32LE(out, vertex.t);
    AppendInt32LE(out, vertex.vertex);
}

// The two bit fields fill bytes 0 to 511, which puts the 16-bit values at 512 and 514, where
// DecodeMeshNode and the mesh node check read them.
void AppendMeshNode(std::vector<std::uint8_t>& out, const MeshNode& node)
{
    out.insert(out.end(), node.triangleBits.begin(), node.triangleBits.end());
    out.insert(out.end(), node.vertexBits.begin(), node.vertexBits.end());
    AppendInt16LE(out, node.firstGlWord);
    AppendInt16LE(out, node.glWordCount);
}

void AppendFlexPointSet(std::vector<std::uint8_t>& out, const FlexPointSet& points)
{
    AppendFlexVec3(out, points.origin);
    AppendFlexVec3(out, points.direction);
    AppendFlexVec3(out, points.up);
}

FlexChunkHeader DecodeChunkHeader(const std::uint8_t* in)
{
    FlexChunkHeader header;
    std::memcpy(header.ident, in, kFlexIdentSize);
    // A file may fill all 32 bytes without a NUL. Overwriting the last one makes the identifier
    // usable with strcmp, at the cost of a 32nd character.
    header.ident[kFlexIdentSize - 1] = '\0';
    header.version = GetInt32LE(in + 32);
    header.size = GetInt32LE(in + 36);
    return header;
}

FlexVec3 DecodeFlexVec3(const std::uint8_t* in)
{
    return FlexVec3{GetFloat32LE(in), GetFloat32LE(in + 4), GetFloat32LE(in + 8)};
}

FlexHeader DecodeFlexHeader(const std::uint8_t* in)
{
    FlexHeader h;
    // Pointers to the members in file order let one loop fill them, 4 bytes apart and 40 in total.
    std::int32_t* fields[] = {&h.skinWidth, &h.skinHeight, &h.frameSize, &h.skinCount, &h.vertexCount,
                              &h.texCoordCount, &h.triangleCount, &h.glWordCount, &h.frameCount, &h.meshNodeCount};
    for (std::int32_t* field : fields) {
        *field = GetInt32LE(in);
        in += 4;
    }
    return h;
}

FlexFrame DecodeFlexFrame(const std::uint8_t* in, int vertexCount)
{
    FlexFrame frame;
    frame.scale = DecodeFlexVec3(in);
    frame.translate = DecodeFlexVec3(in + 12);
    std::memcpy(frame.name, in + 24, kFlexFrameNameSize);
    const std::uint8_t* v = in + kFlexFrameHeaderSize;
    // A negative count gives no vertices; cast directly, it would ask for an enormous vector.
    frame.vertices.resize(static_cast<std::size_t>(vertexCount > 0 ? vertexCount : 0));
    for (FlexVertex& vertex : frame.vertices) {
        vertex = FlexVertex{v[0], v[1], v[2], v[3]};
        v += kFlexVertexSize;
    }
    return frame;
}

FlexGlVertex DecodeFlexGlVertex(const std::uint8_t* in)
{
    return FlexGlVertex{GetFloat32LE(in), GetFloat32LE(in + 4), GetInt32LE(in + 8)};
}

MeshNode DecodeMeshNode(const std::uint8_t* in)
{
    MeshNode node;
    std::memcpy(node.triangleBits.data(), in, kFlexBitFieldSize);
    std::memcpy(node.vertexBits.data(), in + kFlexBitFieldSize, kFlexBitFieldSize);
    node.firstGlWord = GetInt16LE(in + 512);
    node.glWordCount = GetInt16LE(in + 514);
    return node;
}

// Three vectors of 12 bytes each, 36 in total, in the order AppendFlexPointSet writes them.
FlexPointSet DecodeFlexPointSet(const std::uint8_t* in)
{
    return FlexPointSet{DecodeFlexVec3(in), DecodeFlexVec3(in + 12), DecodeFlexVec3(in + 24)};
}
