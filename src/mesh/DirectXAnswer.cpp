// The byte form of the DirectX reader process's answer:
//   "VDX1", u8 kind (1 geometry, 0 failure)
//   failure:  u32 length, reason bytes
//   geometry: u32 vertices, 3 floats each; u8 has texture coordinates,
//             then 2 floats per vertex; u32 triangles, 3 vertex indices each;
//             u32 runs, each i32 first face, i32 face count, u32 length and
//             the texture name
// all little-endian, nothing after the end.

#include <algorithm>
#include <bit>
#include <cstring>

#include "mesh/DirectXGeometry.h"
#include "mesh/ModelMesh.h"
#include "flexformat/LittleEndian.h"

namespace {

// Packs a geometry or a failure reason into bytes and unpacks it again with checks. Encoding
// appends fields through Writer, and decoding takes them back through Reader in the same order, so
// a change to one side needs the same change to the other. Reader keeps a position that moves only
// on success, and the first failed read or check ends the decoding as Damaged. Counts and text
// lengths are tested before they size a buffer.
constexpr char kMagic[4] = {'V', 'D', 'X', '1'};
// Longer reasons and texture names are cut; nothing real comes near.
constexpr std::uint32_t kMaxText = 4096;

class Writer {
public:
    void Bytes(const void* data, std::size_t count)
    {
        const auto* p = static_cast<const std::uint8_t*>(data);
        out.insert(out.end(), p, p + count);
    }
    void U8(std::uint8_t value) { out.push_back(value); }
    void I32(std::int32_t value)
    {
        std::uint8_t b[4];
        PutInt32LE(b, value);
        Bytes(b, 4);
    }
    // The cast keeps the bit pattern, so values above the signed range come back unchanged through
    // Reader::U32.
    void U32(std::uint32_t value) { I32(static_cast<std::int32_t>(value)); }
    void Float(float value) { U32(std::bit_cast<std::uint32_t>(value)); }
    void Text(const std::string& text)
    {
        // The length written is the cut one, so it matches the bytes that follow and passes the
        // limit in Reader::Text: 5000 bytes go out as 4096.
        const auto length = static_cast<std::uint32_t>(std::min<std::size_t>(text.size(), kMaxText));
        U32(length);
        Bytes(text.data(), length);
    }

    std::vector<std::uint8_t> out;
};

class Reader {
public:
    explicit Reader(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}

    bool Bytes(void* dest, std::size_t count)
    {
        // Compared with what is left rather than as at_ + count, which could wrap. The position
        // never passes the end, so the subtraction cannot either: at 8 of 10 bytes, a request for
        // 4 exceeds 2 and fails with nothing consumed.
        if (count > bytes_.size() - at_)
            return false;
        std::memcpy(dest, bytes_.data() + at_, count);
        at_ += count;
        return true;
    }
    bool U8(std::uint8_t& value) { return Bytes(&value, 1); }
    bool I32(std::int32_t& value)
    {
        std::uint8_t b[4];
        if (!Bytes(b, 4))
            return false;
        value = GetInt32LE(b);
        return true;
    }
    bool U32(std::uint32_t& value)
    {
        std::int32_t v;
        if (!I32(v))
            return false;
        value = static_cast<std::uint32_t>(v);
        return true;
    }
    bool Float(float& value)
    {
        std::uint32_t bits;
        if (!U32(bits))
            return false;
        value = std::bit_cast<float>(bits);
        return true;
    }
    bool Text(std::string& text)
    {
        std::uint32_t length;
        if (!U32(length) || length > kMaxText)
            return false;
        text.resize(length);
        return Bytes(text.data(), length);
    }
    bool AtEnd() const { return at_ == bytes_.size(); }

private:
    // Held by reference, so the byte vector must outlive the reader.
    const std::vector<std::uint8_t>& bytes_;
    std::size_t at_ = 0;
};

bool DecodeGeometry(Reader& in, DirectXGeometry& geometry)
{
    std::uint32_t vertexCount;
    if (!in.U32(vertexCount) || vertexCount > std::uint32_t(MaxMeshVertices))
        return false;
    geometry.vertices.resize(vertexCount);
    for (Vector3& v : geometry.vertices) {
        if (!in.Float(v.x) || !in.Float(v.y) || !in.Float(v.z))
            return false;
    }
    std::uint8_t hasTexCoords;
    if (!in.U8(hasTexCoords) || hasTexCoords > 1)
        return false;
    if (hasTexCoords) {
        geometry.texCoords.resize(vertexCount);
        for (C3dTexCoord& t : geometry.texCoords) {
            if (!in.Float(t.u) || !in.Float(t.v))
                return false;
        }
    }
    std::uint32_t triangleCount;
    // The upper bound also keeps 4 * triangleCount + 1 below from overflowing.
    if (!in.U32(triangleCount) || triangleCount == 0 || triangleCount > std::uint32_t(MaxMeshTriangles))
        return false;
    // Two triangles become 3 a b c 3 d e f 0, nine entries; TriangleCount divides by 4 and still
    // gives 2, because the closing 0 is lost in the rounding.
    geometry.faceData.reserve(4 * triangleCount + 1);
    for (std::uint32_t t = 0; t < triangleCount; ++t) {
        geometry.faceData.push_back(3);
        for (int k = 0; k < 3; ++k) {
            std::int32_t index;
            // The sign is tested before the cast, which would turn -1 into a huge index. With no
            // vertices, the first index already fails.
            if (!in.I32(index) || index < 0 || std::uint32_t(index) >= vertexCount)
                return false;
            geometry.faceData.push_back(index);
        }
    }
    geometry.faceData.push_back(0);
    std::uint32_t runCount;
    if (!in.U32(runCount) || runCount > triangleCount)
        return false;
    geometry.textureRuns.resize(runCount);
    for (DirectXGeometry::TextureRun& run : geometry.textureRuns) {
        if (!in.I32(run.firstFace) || !in.I32(run.faceCount) || !in.Text(run.texture))
            return false;
        // Subtracting cannot overflow once firstFace is known to be non-negative, while adding the
        // two fields could. With 10 triangles, first 8 and count 3 is refused because only 2
        // remain; a first face past the end leaves zero or less, which a positive count exceeds.
        if (run.firstFace < 0 || run.faceCount <= 0 || run.faceCount > std::int32_t(triangleCount) - run.firstFace)
            return false;
    }
    return true;
}

}  // namespace

std::vector<std::uint8_t> EncodeDirectXAnswer(const DirectXGeometry* geometry, const std::string& reason)
{
    Writer out;
    out.Bytes(kMagic, sizeof kMagic);
    // A null geometry selects the failure form. The reason must then have text, since the decoder
    // takes an empty one as damage.
    if (geometry == nullptr) {
        out.U8(0);
        out.Text(reason);
        return out.out;
    }
    out.U8(1);
    out.U32(static_cast<std::uint32_t>(geometry->vertices.size()));
    for (const Vector3& v : geometry->vertices) {
        out.Float(v.x);
        out.Float(v.y);
        out.Float(v.z);
    }
    // No count follows the flag, so texCoords must be empty or exactly as long as vertices;
    // otherwise the decoder would read the later fields from the wrong place.
    out.U8(geometry->texCoords.empty() ? 0 : 1);
    for (const C3dTexCoord& t : geometry->texCoords) {
        out.Float(t.u);
        out.Float(t.v);
    }
    out.U32(static_cast<std::uint32_t>(geometry->TriangleCount()));
    for (int t = 0; t < geometry->TriangleCount(); ++t) {
        // Starts at 1 to skip the leading 3 of each group; DecodeGeometry puts it back, along with
        // the closing 0.
        for (int k = 1; k <= 3; ++k)
            out.I32(geometry->faceData[std::size_t(4 * t + k)]);
    }
    out.U32(static_cast<std::uint32_t>(geometry->textureRuns.size()));
    for (const DirectXGeometry::TextureRun& run : geometry->textureRuns) {
        out.I32(run.firstFace);
        out.I32(run.faceCount);
        out.Text(run.texture);
    }
    return out.out;
}

DirectXAnswer DecodeDirectXAnswer(const std::vector<std::uint8_t>& bytes, DirectXGeometry& geometry,
                                  std::string& reason)
{
    // Cleared first because DecodeGeometry appends to faceData, and so that a failure answer
    // leaves no earlier mesh behind.
    geometry = DirectXGeometry();
    Reader in(bytes);
    char magic[4];
    std::uint8_t kind;
    if (!in.Bytes(magic, 4) || std::memcmp(magic, kMagic, 4) != 0 || !in.U8(kind) || kind > 1)
        return DirectXAnswer::Damaged;
    if (kind == 0) {
        if (!in.Text(reason) || reason.empty() || !in.AtEnd())
            return DirectXAnswer::Damaged;
        return DirectXAnswer::Failure;
    }
    // Leftover bytes count as damage even after a complete mesh. The reset drops whatever was
    // filled in before the check failed, so the caller gets a whole geometry or an empty one.
    if (!DecodeGeometry(in, geometry) || !in.AtEnd()) {
        geometry = DirectXGeometry();
        return DirectXAnswer::Damaged;
    }
    return DirectXAnswer::Geometry;
}
