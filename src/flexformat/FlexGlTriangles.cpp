/*
 * Expands a node's fans and strips into separate triangles, numbering corners by vertex entry
 * across the whole list rather than within one command.
 */
#include "flexformat/FlexGlTriangles.h"

#include "flexformat/FlexGlCommands.h"

std::vector<FlexGlTriangle> GlCommandTriangles(std::span<const std::uint8_t> list)
{
    std::vector<FlexGlTriangle> triangles;
    int first = 0;  // entry number of the command's first vertex
    ForEachGlCommand(list, [&](const FlexGlCommand& command) {
        auto corner = [&](int k) {
            FlexGlVertex v = command.Vertex(k);
            return FlexGlCorner{v.vertex, v.s, v.t, first + k};
        };
        const int m = command.VertexCount();
        if (command.IsFan()) {
            // Four entries give (2, 1, 0) and (3, 2, 0); fewer than three give none.
            for (int k = 1; k + 1 < m; ++k)
                triangles.push_back({{corner(k + 1), corner(k), corner(0)}});
        } else {
            for (int j = 0; j + 2 < m; ++j) {
                if (j % 2 == 0)
                    triangles.push_back({{corner(j + 2), corner(j + 1), corner(j)}});
                else
                    triangles.push_back({{corner(j), corner(j + 1), corner(j + 2)}});
            }
        }
        // Advances even when a command drew nothing, so later entry numbers still match the list.
        first += m;
    });
    return triangles;
}

// Every corner's entry number lies below this count, so it can size an array indexed by entry.
int GlCommandEntryCount(std::span<const std::uint8_t> list)
{
    int count = 0;
    ForEachGlCommand(list, [&](const FlexGlCommand& command) { count += command.VertexCount(); });
    return count;
}
