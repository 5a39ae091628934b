#pragma once
// The triangles a mesh node's drawing commands draw, as a game draws them:
// a fan of n entries gives n - 2 triangles around its first entry, a strip
// gives n - 2 triangles along it, every other one turned round so that all
// keep one winding. Shared by fmtoobj's faces and the model viewer.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

// One corner: the frame vertex, its skin coordinates (fractions of the skin)
// and which vertex entry of the node's list it comes from, counting the
// entries of all commands in list order from 0.
struct FlexGlCorner {
    std::int32_t vertex = 0;
    float s = 0.0f;
    float t = 0.0f;
    int entry = 0;
};

struct FlexGlTriangle {
    std::array<FlexGlCorner, 3> corners;
};

// The triangles of a list that passed CheckGlCommandList, in drawing order.
// Fan entry k (k >= 1) with its successor makes (k + 1, k, 0); strip entry j
// makes (j + 2, j + 1, j) when j is even and (j, j + 1, j + 2) when odd.
std::vector<FlexGlTriangle> GlCommandTriangles(std::span<const std::uint8_t> list);

// How many vertex entries the commands of a checked list hold in all.
int GlCommandEntryCount(std::span<const std::uint8_t> list);
