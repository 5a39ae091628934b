#pragma once
// Vertex normals of a frame as indices into the normal table: the unit face
// normals around each vertex summed, normalised and matched.

#include <cstdint>
#include <span>
#include <vector>

#include "flexformat/FlexFormat.h"
#include "flexformat/FlexNormals.h"

// A face normal's x, y, z and a fourth lane of zero, added as one.
using FaceNormal = double __attribute__((vector_size(32)));

// The normal indices of the frames of one mesh. Which triangles count and
// which vertices they use are the same in every frame, so they are sorted out
// once; each frame then only sums, normalises and looks up, in memory that is
// reused from frame to frame.
class FlexVertexNormals {
public:
    // Triangles with a corner outside 0..vertexCount-1 are ignored.
    FlexVertexNormals(std::size_t vertexCount, std::span<const FlexTriangle> triangles);

    // One index per position: the sum of the unit face normals
    // (P[c] - P[a]) x (P[b] - P[a]) of every triangle using the vertex, in
    // ascending triangle order (a corner repeated in a triangle counts once),
    // normalised and matched against the table (a sum of zero is matched as
    // the zero vector). A vertex no triangle uses gets 0. Empty when there are
    // not as many positions as vertices. Valid until the next call.
    std::span<const std::uint8_t> Compute(std::span<const FlexVec3> positions);

private:
    struct Triangle {
        int corner[3];
    };

    std::size_t vertexCount_;
    std::vector<Triangle> triangles_;  // those that count, in order
    std::vector<int> usedVertices_;    // ascending
    // The triangles around each used vertex, ascending: those of used vertex
    // k from aroundStart_[k] up to aroundStart_[k + 1].
    std::vector<int> aroundStart_;
    std::vector<int> around_;
    // Each frame's unit face normals: x, y, z and a zero, side by side.
    std::vector<FaceNormal> faces_;
    std::vector<FlexDirection> usedSums_;  // in the order of usedVertices_
    std::vector<std::uint8_t> usedIndices_;
    std::vector<std::uint8_t> indices_;
};

// The same for one frame.
std::vector<std::uint8_t> ComputeNormalIndices(std::span<const FlexVec3> positions,
                                               std::span<const FlexTriangle> triangles);
