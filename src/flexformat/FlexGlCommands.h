#pragma once
// Reading the drawing-command list of one mesh node from "glcmds" data.
//
// A list is a run of commands: one int32 n (n < 0: fan of -n vertices, n > 0:
// strip of n vertices) followed by |n| 12-byte vertex entries. A 0 word ends
// the list and is part of it.

#include <cstdint>
#include <span>
#include <string>

#include "flexformat/FlexFormat.h"
#include "flexformat/LittleEndian.h"

struct FlexGlCommand {
    std::int32_t head = 0;                // < 0 fan, > 0 strip
    std::span<const std::uint8_t> entries;  // VertexCount() entries of 12 bytes

    bool IsFan() const { return head < 0; }
    int VertexCount() const { return static_cast<int>(entries.size() / kFlexGlVertexSize); }
    FlexGlVertex Vertex(int k) const { return DecodeFlexGlVertex(entries.data() + k * kFlexGlVertexSize); }
};

// Checks that every command of the list fits inside it and names a vertex
// below vertexCount. Returns an empty text when the list is sound, otherwise
// what is wrong with it (naming `node`).
std::string CheckGlCommandList(std::span<const std::uint8_t> list, std::int32_t vertexCount, int node);

// Calls visit(const FlexGlCommand&) for each command of a list that passed
// CheckGlCommandList; 0 words are skipped.
template <class Visit>
void ForEachGlCommand(std::span<const std::uint8_t> list, Visit&& visit)
{
    std::size_t at = 0;
    while (at + 4 <= list.size()) {
        std::int32_t head = GetInt32LE(list.data() + at);
        at += 4;
        if (head == 0)
            continue;
        std::size_t bytes = static_cast<std::size_t>(head < 0 ? -static_cast<std::int64_t>(head) : head) *
                            kFlexGlVertexSize;
        visit(FlexGlCommand{head, list.subspan(at, bytes)});
        at += bytes;
    }
}
