#pragma once
// Vertex normals of a frame as indices into the 162-entry normal table shared
// with the MD2 format.

#include <cstdint>
#include <span>
#include <vector>

#include "flexmodel/FlexFormat.h"

inline constexpr int kFlexNormalCount = 162;

// The unit vectors in table order; entry 0 is (-0.525731, 0, 0.850651).
extern const FlexVec3 kFlexNormals[kFlexNormalCount];

// Index of the table entry nearest to (x, y, z) by Euclidean distance; the
// lowest index wins a tie. The zero vector is nearest to the shortest entries
// (the table's lengths differ in the last digits) and gets 4.
int NearestNormalIndex(double x, double y, double z);

// One normal index per position: the sum of the unit face normals
// (P[c] - P[a]) x (P[b] - P[a]) of every triangle using the vertex, in
// ascending triangle order, normalised and matched against the table (a sum
// of zero is matched as the zero vector). A vertex no triangle uses gets 0.
// Triangles with a corner outside the position list are ignored.
std::vector<std::uint8_t> ComputeNormalIndices(std::span<const FlexVec3> positions,
                                               std::span<const FlexTriangle> triangles);
