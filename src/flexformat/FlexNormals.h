#pragma once
// The 162-entry normal table shared with the MD2 format, and the search for
// the entry nearest to a vector.

#include <cstdint>
#include <span>

#include "flexformat/FlexFormat.h"

inline constexpr int kFlexNormalCount = 162;

// The unit vectors in table order; entry 0 is (-0.525731, 0, 0.850651).
extern const FlexVec3 kFlexNormals[kFlexNormalCount];

// Index of the table entry nearest to (x, y, z) by Euclidean distance, the
// square root of the squared distance in double precision; the lowest index
// wins a tie of those distances. The zero vector is nearest to the shortest
// entries (the table's lengths differ in the last digits) and gets 4. Vectors
// of any length are searched over the whole table; unit vectors are found
// faster, with the same result.
int NearestNormalIndex(double x, double y, double z);

// NearestNormalIndex of the unit vector along (x, y, z): each coordinate
// divided by the length sqrt(x * x + y * y + z * z), the zero vector kept as
// it is. Where the direction alone settles the index, no division is made.
int NearestNormalIndexOfDirection(double x, double y, double z);

// NearestNormalIndexOfDirection of each of many vectors, into the index of
// the same place (as far as both reach).
struct FlexDirection {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};
void NearestNormalIndicesOfDirections(std::span<const FlexDirection> directions, std::span<std::uint8_t> indices);
