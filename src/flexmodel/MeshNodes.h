#pragma once
// The 16 mesh nodes of an exported model: which triangles and vertices each
// node holds, and its list of drawing commands (one fan of three per
// triangle), written as the "glcmds" and "mesh nodes" chunks.

#include <cstdint>
#include <cstdio>
#include <span>

#include "mesh/BitSet.h"
#include "mesh/ModelMesh.h"
#include "skeleton/Bone.h"
#include "skeleton/SkeletonTables.h"

struct MeshNodeSets {
    TriangleSet triangles[kMeshNodeCount];
    VertexSet vertices[kMeshNodeCount];
};

// A texture coordinate in skin pixels, as the exporter converted it.
struct SkinCoord {
    float s = 0.0f;
    float t = 0.0f;
};

// Skin pixels brought within the int16 range of the "st coord" entries: a
// value beyond it becomes the nearest end, not-a-number becomes 0. Both
// "st coord" and the drawing commands write their pixels through it, so the
// two chunks agree however far out a coordinate lies.
double ClampSkinPixels(double pixels);

// Node membership: each node's vertices are the part vertices of its bones
// (the torso nodes 0 and 1 split them by the sign of z in the bone's own
// mesh), and a triangle joins a node when one of its edges has both ends in
// it. Triangles no node took then go, pass by pass, to the node of their
// lowest-numbered neighbour through a shared corner (node 0 when they have
// no neighbour at all).
void BuildMeshNodeSets(const ModelMesh& mesh, const Bone (&bones)[kBoneCount], MeshNodeSets& nodes);

// Writes "glcmds" (its header rewritten with the final size) and "mesh
// nodes". A corner whose texture index names no coordinate is drawn with
// (0, 0). Returns false on a short write; glWordCount receives the number of
// words written to "glcmds".
bool WriteMeshNodes(std::FILE* file, const ModelMesh& mesh, const MeshNodeSets& nodes,
                    std::span<const SkinCoord> texCoords, std::int32_t& glWordCount);
