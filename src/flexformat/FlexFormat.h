#pragma once
// The on-disk records of a FlexModel (.fm) file and their byte encoding.
//
// A file is a plain sequence of chunks, each a 40-byte FlexChunkHeader followed
// by `size` data bytes. All numbers are little-endian, records are packed, and
// text fields are fixed-width, NUL-terminated and zero-filled. The records here
// are plain values; Append* encodes one at the end of a byte buffer and Decode*
// reads one from bytes the caller has already checked to be present.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

inline constexpr int kFlexChunkHeaderSize = 40;
inline constexpr int kFlexIdentSize = 32;
inline constexpr int kFlexHeaderSize = 40;
inline constexpr long kFlexHeaderDataOffset = 40;  // "header" is always the first chunk
inline constexpr int kFlexFrameHeaderSize = 40;    // scale, translate, name
inline constexpr int kFlexFrameNameSize = 16;
inline constexpr int kFlexVertexSize = 4;
inline constexpr int kFlexTexCoordSize = 4;
inline constexpr int kFlexTriangleSize = 12;
inline constexpr int kFlexSkinNameSize = 64;
inline constexpr int kFlexGlVertexSize = 12;  // float s, float t, int32 vertex index
inline constexpr int kFlexBitFieldSize = 256;
inline constexpr int kFlexMeshNodeSize = 516;
inline constexpr int kFlexMaxVertices = 2048;   // bit fields cover indices 0..2047
inline constexpr int kFlexMaxTriangles = 2048;
inline constexpr int kFlexMeshNodeCount = 16;
inline constexpr int kFlexPointSetSize = 36;    // origin, direction and up point
inline constexpr int kFlexSkeletonClusterCount = 3;
inline constexpr int kFlexReferenceCount = 7;
inline constexpr int kFlexSkeletonFrameSize = kFlexSkeletonClusterCount * kFlexPointSetSize;  // 108
inline constexpr int kFlexReferenceFrameSize = kFlexReferenceCount * kFlexPointSetSize;       // 252

// The name and layout version of each chunk this system writes and accepts.
struct FlexChunkKind {
    const char* ident;
    std::int32_t version;
};

inline constexpr FlexChunkKind kFlexHeaderChunk{"header", 2};
inline constexpr FlexChunkKind kFlexSkinChunk{"skin", 1};
inline constexpr FlexChunkKind kFlexStCoordChunk{"st coord", 1};
inline constexpr FlexChunkKind kFlexTrisChunk{"tris", 1};
inline constexpr FlexChunkKind kFlexFramesChunk{"frames", 1};
inline constexpr FlexChunkKind kFlexGlCmdsChunk{"glcmds", 1};
inline constexpr FlexChunkKind kFlexMeshNodesChunk{"mesh nodes", 3};
inline constexpr FlexChunkKind kFlexSkeletonChunk{"skeleton", 1};
inline constexpr FlexChunkKind kFlexReferencesChunk{"references", 1};

struct FlexVec3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    friend bool operator==(const FlexVec3&, const FlexVec3&) = default;
};

struct FlexChunkHeader {
    char ident[kFlexIdentSize] = {};  // always NUL-terminated once decoded
    std::int32_t version = 0;
    std::int32_t size = 0;
};

struct FlexHeader {
    std::int32_t skinWidth = 0;
    std::int32_t skinHeight = 0;
    std::int32_t frameSize = 0;  // 40 + 4 x vertexCount
    std::int32_t skinCount = 0;
    std::int32_t vertexCount = 0;
    std::int32_t texCoordCount = 0;
    std::int32_t triangleCount = 0;
    std::int32_t glWordCount = 0;
    std::int32_t frameCount = 0;
    std::int32_t meshNodeCount = 0;

    friend bool operator==(const FlexHeader&, const FlexHeader&) = default;
};

struct FlexVertex {
    std::uint8_t x = 0;
    std::uint8_t y = 0;
    std::uint8_t z = 0;
    std::uint8_t normalIndex = 0;

    friend bool operator==(const FlexVertex&, const FlexVertex&) = default;
};

// One animation frame; its record is 40 + 4 x vertices.size() bytes.
struct FlexFrame {
    FlexVec3 scale;
    FlexVec3 translate;
    char name[kFlexFrameNameSize] = {};
    std::vector<FlexVertex> vertices;
};

struct FlexTexCoord {
    std::int16_t s = 0;
    std::int16_t t = 0;
};

struct FlexTriangle {
    std::int16_t vertex[3] = {};
    std::int16_t texCoord[3] = {};
};

// One vertex entry of a drawing command.
struct FlexGlVertex {
    float s = 0.0f;  // fraction of the skin width
    float t = 0.0f;
    std::int32_t vertex = 0;
};

struct MeshNode {
    std::array<std::uint8_t, kFlexBitFieldSize> triangleBits{};
    std::array<std::uint8_t, kFlexBitFieldSize> vertexBits{};
    std::int16_t firstGlWord = 0;
    std::int16_t glWordCount = 0;  // closing 0 included
};

// Origin, direction and up point of one skeleton cluster or reference.
struct FlexPointSet {
    FlexVec3 origin;
    FlexVec3 direction;
    FlexVec3 up;
};

// Bit i of a field is bit (i mod 8) of byte (i div 8). Indices outside
// 0..2047 are ignored by SetFlexBit and answer false from TestFlexBit.
void SetFlexBit(std::array<std::uint8_t, kFlexBitFieldSize>& bits, int index);
bool TestFlexBit(const std::array<std::uint8_t, kFlexBitFieldSize>& bits, int index);

// Clears the field, then copies at most width - 1 characters of text into it.
void SetFlexText(char* field, std::size_t width, const char* text);
// The text of a field: up to its first NUL, never beyond width bytes.
std::string GetFlexText(const char* field, std::size_t width);
std::string GetFlexText(const std::uint8_t* field, std::size_t width);

void AppendTextField(std::vector<std::uint8_t>& out, const char* text, std::size_t width);
void AppendChunkHeader(std::vector<std::uint8_t>& out, const char* ident, std::int32_t version, std::int32_t size);
void AppendFlexVec3(std::vector<std::uint8_t>& out, const FlexVec3& v);
void AppendFlexHeader(std::vector<std::uint8_t>& out, const FlexHeader& header);
void AppendFlexFrame(std::vector<std::uint8_t>& out, const FlexFrame& frame);
void AppendFlexTexCoord(std::vector<std::uint8_t>& out, const FlexTexCoord& texCoord);
void AppendFlexTriangle(std::vector<std::uint8_t>& out, const FlexTriangle& triangle);
void AppendFlexGlVertex(std::vector<std::uint8_t>& out, const FlexGlVertex& vertex);
void AppendMeshNode(std::vector<std::uint8_t>& out, const MeshNode& node);
void AppendFlexPointSet(std::vector<std::uint8_t>& out, const FlexPointSet& points);

// Each decoder reads exactly the bytes of its record starting at `in`.
FlexChunkHeader DecodeChunkHeader(const std::uint8_t* in);  // forces ident[31] to 0
FlexVec3 DecodeFlexVec3(const std::uint8_t* in);
FlexHeader DecodeFlexHeader(const std::uint8_t* in);
FlexFrame DecodeFlexFrame(const std::uint8_t* in, int vertexCount);  // reads 40 + 4 x vertexCount bytes
FlexGlVertex DecodeFlexGlVertex(const std::uint8_t* in);
MeshNode DecodeMeshNode(const std::uint8_t* in);
FlexPointSet DecodeFlexPointSet(const std::uint8_t* in);
