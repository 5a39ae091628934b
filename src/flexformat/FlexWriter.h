#pragma once
// Writing FlexModel records to an open binary file. Every writer encodes its
// record into bytes first and hands them to the file in one write; the result
// is true when every byte was written.

#include <cstdint>
#include <cstdio>
#include <span>

#include "flexformat/FlexFormat.h"

bool WriteFlexBytes(std::FILE* file, std::span<const std::uint8_t> bytes);

// A 40-byte chunk header: the name zero-filled to 32 bytes, then version and size.
bool WriteChunkHeader(std::FILE* file, const char* ident, std::int32_t version, std::int32_t size);
bool WriteChunkHeader(std::FILE* file, const FlexChunkKind& kind, std::int32_t size);

// Writes a chunk header whose size is not known yet and stores its file
// position, so that RewriteChunkHeader can fill in the final size later.
bool WriteProvisionalChunkHeader(std::FILE* file, const FlexChunkKind& kind, std::int32_t size, long* position);
// Seeks to `position`, writes the header again and seeks back to the end of the file.
bool RewriteChunkHeader(std::FILE* file, long position, const FlexChunkKind& kind, std::int32_t size);

bool WriteFlexHeader(std::FILE* file, const FlexHeader& header);
// Writes the header data again at its fixed place behind the first chunk
// header and returns to the file position it was called at.
bool RewriteFlexHeader(std::FILE* file, const FlexHeader& header);

bool WriteTextField(std::FILE* file, const char* text, std::size_t width);
bool WriteInt16LE(std::FILE* file, std::int16_t value);
bool WriteInt32LE(std::FILE* file, std::int32_t value);
bool WriteFloat32LE(std::FILE* file, float value);
bool WriteFlexVec3(std::FILE* file, const FlexVec3& v);
bool WriteFlexTexCoord(std::FILE* file, const FlexTexCoord& texCoord);
bool WriteFlexTriangle(std::FILE* file, const FlexTriangle& triangle);
bool WriteFlexFrame(std::FILE* file, const FlexFrame& frame);
bool WriteFlexGlVertex(std::FILE* file, const FlexGlVertex& vertex);
bool WriteMeshNode(std::FILE* file, const MeshNode& node);
bool WriteFlexPointSet(std::FILE* file, const FlexPointSet& points);
