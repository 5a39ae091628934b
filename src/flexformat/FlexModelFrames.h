#pragma once
// Every frame of a FlexModel decoded as a game sees it, for showing the whole
// animation: the vertex positions (stored byte x scale + translate, as
// fmtoobj writes them), the normal-table entry of each vertex, the triangles
// of each mesh node's drawing commands with their skin coordinates, and the
// skeleton cluster and reference points of each frame the file holds them for.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "flexformat/FlexChunkWalk.h"
#include "flexformat/FlexGlTriangles.h"

struct FlexDecodedFrame {
    std::string name;
    std::vector<FlexVec3> positions;  // one per vertex, in model space
    std::vector<FlexVec3> normals;    // the table entry of each vertex; zero for an index past the table
    // Model-space points, decoded in this frame as fmtoobj's /x report does;
    // empty when the file holds none for this frame.
    std::vector<FlexPointSet> clusters;    // kFlexSkeletonClusterCount sets
    std::vector<FlexPointSet> references;  // kFlexReferenceCount sets
};

struct FlexModelFrames {
    FlexHeader header;
    std::vector<std::string> skins;                   // skin path names
    std::vector<std::vector<FlexGlTriangle>> nodes;   // the triangles of each mesh node
    std::vector<FlexDecodedFrame> frames;

    // The box around every vertex position of every frame; false without any.
    bool Bounds(FlexVec3& min, FlexVec3& max) const;
};

// Decodes frame `index` (0..frameCount-1) of a model that passed the walk.
FlexDecodedFrame DecodeFlexFrameAt(const FlexModelView& model, int index);
// Decodes the whole model; the view's image is no longer needed afterwards.
FlexModelFrames DecodeFlexModelFrames(const FlexModelView& model);
// Puts a file image through the strict walk (its console lines dropped) and
// decodes it. False, with the walk's reason, when the image fails the walk.
bool DecodeFlexModelImage(std::span<const std::uint8_t> image, FlexModelFrames& frames, std::string& reason);
