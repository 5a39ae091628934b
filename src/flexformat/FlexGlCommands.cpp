/*
 * Steps through a command list just as ForEachGlCommand does and stops at the first command that
 * overruns it or names a vertex outside the frame, since that visitor repeats neither check.
 */
#include "flexformat/FlexGlCommands.h"

#include <cstdio>

std::string CheckGlCommandList(std::span<const std::uint8_t> list, std::int32_t vertexCount, int node)
{
    char message[160];
    std::size_t at = 0;
    while (at + 4 <= list.size()) {
        std::int64_t head = GetInt32LE(list.data() + at);
        at += 4;
        // The head is already 64 bits wide, so negating -2147483648 cannot overflow.
        std::uint64_t count = static_cast<std::uint64_t>(head < 0 ? -head : head);
        // Dividing the bytes left avoids a large product: 30 / 12 is 2, so a count of 3 fails.
        if (count > (list.size() - at) / kFlexGlVertexSize) {
            std::snprintf(message, sizeof message, "Command of mesh node %d runs past the end of its list", node);
            return message;
        }
        for (std::uint64_t k = 0; k < count; ++k) {
            std::int32_t vertex = GetInt32LE(list.data() + at + 8);
            if (vertex < 0 || vertex >= vertexCount) {
                std::snprintf(message, sizeof message,
                              "Vertex index %d of mesh node %d is outside the %d frame vertices", vertex, node,
                              vertexCount);
                return message;
            }
            at += kFlexGlVertexSize;
        }
    }
    return {};
}
