#pragma once
// Which way up a character stands in its file, and which axis runs from
// its left to its right, read from the shape alone. Each axis is looked at
// in turn as the up axis from both ends: a body standing on that end shows
// two legs side by side above its floor, a neck between head and shoulders
// near its top, and is long along it.

#include <string>

#include "rigging/TriangleSoup.h"

struct UpDirection {
    bool found = false;
    std::string reason;   // when not found
    int axis = 2;         // 0, 1, 2: x, y, z of the soup
    int sign = 1;         // +1: the head lies towards +axis
    int lateralAxis = 1;  // the axis from the character's left to its right
};

UpDirection FindUpDirection(const TriangleSoup& soup);
