#pragma once
// Frame quantisation: vertex positions to one byte per axis within the
// frame's bounding box, and back.

#include <cstdint>
#include <span>

#include "flexformat/FlexFormat.h"

// The box a frame was quantised in: value v on axis k is stored as
// trunc((v - min[k]) / scale[k] + 0.5), modulo 256.
struct FlexQuantisation {
    double min[3] = {};
    float scale[3] = {};
};

struct QuantisedFrame {
    FlexFrame frame;
    FlexQuantisation box;
};

// Quantises one frame: scale = (max - min) / 255 and translate = min per axis,
// so the smallest coordinate on an axis becomes 0 and the largest 255. An axis
// on which all positions agree gets scale 0 and every byte 0. Vertex i takes
// normalIndices[i] (0 where the list is shorter); the name is cut to 15 characters.
QuantisedFrame QuantiseFrame(std::span<const FlexVec3> positions, std::span<const std::uint8_t> normalIndices,
                             const char* name);
// The same into `out`, whose memory is reused from frame to frame.
void QuantiseFrame(std::span<const FlexVec3> positions, std::span<const std::uint8_t> normalIndices,
                   const char* name, QuantisedFrame& out);

// The stored form of a reference point of the frame: each coordinate
// quantised in the frame's box and wrapped modulo 256, so points outside the
// box wrap around, held as a whole number 0..255; x is then negated.
FlexVec3 QuantiseReferencePoint(const FlexQuantisation& box, const FlexVec3& point);

// Model-space position of stored coordinates: per axis value x scale + translate,
// in single precision. Used for frame vertices and for skeleton and reference points.
FlexVec3 DecodeFramePoint(const FlexFrame& frame, const FlexVec3& stored);
// Model-space position of vertex `index` of the frame; the index must be in range.
FlexVec3 DecodeFrameVertex(const FlexFrame& frame, int index);
