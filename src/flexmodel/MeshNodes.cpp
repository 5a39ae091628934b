/*
 * Divides a mesh among nodes and writes the result as two chunks. BuildMeshNodeSets collects each
 * node's vertices from its bones, gives it the triangles with an edge among them, and then finds a
 * node for triangles left over. WriteMeshNodes turns each node's triangles into a run of drawing
 * commands in one shared word list, and records where the run starts and how long it is beside the
 * node's triangle and vertex bits.
 */
#include "flexmodel/MeshNodes.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "flexformat/FlexWriter.h"
#include "flexformat/LittleEndian.h"

namespace {

// The lowest-numbered triangle other than t that uses v, or -1.
int OtherTriangleWith(const ModelMesh& mesh, int t, int v)
{
    int cursor = -1;
    while (mesh.FindTriangleWithVertex(cursor, v))
        if (cursor != t)
            return cursor;
    return -1;
}

// The neighbour through corner a, else b, else c; -1 when there is none.
int Neighbour(const ModelMesh& mesh, int t)
{
    int a = 0, b = 0, c = 0;
    mesh.GetTriangle(t, a, b, c);
    for (int corner : {a, b, c}) {
        int other = OtherTriangleWith(mesh, t, corner);
        if (other >= 0)
            return other;
    }
    return -1;
}

void PlaceHomelessTriangles(const ModelMesh& mesh, MeshNodeSets& nodes)
{
    const int triangleCount = mesh.SafeTriangleCount();
    TriangleSet covered;
    for (const TriangleSet& set : nodes.triangles)
        covered.Union(set);
    // A triangle placed in one pass can give its node to a neighbour in the next, so passes repeat
    // until one places nothing. Each pass that continues the loop covers at least one more
    // triangle, which bounds their number.
    for (bool placed = true; placed;) {
        placed = false;
        // Bits past the last triangle are clear too, hence the test against triangleCount.
        for (int t = covered.FindClearRun(0, 1); t >= 0 && t < triangleCount; t = covered.FindClearRun(t + 1, 1)) {
            // A triangle that shares no vertex with another goes to node 0; otherwise the
            // lowest-numbered node holding its neighbour takes it.
            int neighbour = Neighbour(mesh, t);
            int node = neighbour < 0 ? 0 : -1;
            for (int n = 0; n < kMeshNodeCount && node < 0; ++n)
                if (nodes.triangles[n].Test(neighbour))
                    node = n;
            if (node < 0)
                continue;  // its neighbour has no node yet: maybe in a later pass
            nodes.triangles[node].SetRange(t, 1);
            covered.SetRange(t, 1);
            placed = true;
        }
    }
}

}  // namespace

void BuildMeshNodeSets(const ModelMesh& mesh, const Bone (&bones)[kBoneCount], MeshNodeSets& nodes)
{
    for (int n = 0; n < kMeshNodeCount; ++n) {
        VertexSet& members = nodes.vertices[n];
        members.Clear();
        for (int k = 1; k <= MeshNodeBoneCount(n); ++k) {
            const Bone& bone = bones[MeshNodeBone(n, k)];
            for (int v = bone.partVertices.FindSetRun(0, 1); v >= 0; v = bone.partVertices.FindSetRun(v + 1, 1)) {
                float z = bone.mesh.vertices[v].z;
                // Nodes 0 and 1 are split by the sign of z: node 1 keeps negative values, node 0
                // the rest. Zero goes to node 0, and so does NaN, because z < 0 is false for it.
                if ((n == 0 && z < 0.0f) || (n == 1 && !(z < 0.0f)))
                    continue;
                members.SetRange(v, 1);
            }
        }
        TriangleSet& triangles = nodes.triangles[n];
        triangles.Clear();
        // Edges are numbered three to a triangle, so edge 7 belongs to triangle 7 / 3 = 2. One
        // edge with both ends in the node is enough, so a triangle can be in several nodes and its
        // third corner may be missing from this node's vertices.
        for (int e = 0; e < mesh.EdgeCount(); ++e) {
            int p = 0, q = 0;
            if (mesh.GetEdge(e, p, q) && members.Test(p) && members.Test(q))
                triangles.SetRange(e / 3, 1);
        }
    }
    PlaceHomelessTriangles(mesh, nodes);
}

double ClampSkinPixels(double pixels)
{
    // NaN would pass through std::clamp unchanged, since every comparison with it is false.
    if (std::isnan(pixels))
        return 0.0;
    return std::clamp(pixels, double(std::numeric_limits<std::int16_t>::min()),
                      double(std::numeric_limits<std::int16_t>::max()));
}

bool WriteMeshNodes(std::FILE* file, const ModelMesh& mesh, const MeshNodeSets& nodes,
                    std::span<const SkinCoord> texCoords, std::int32_t& glWordCount)
{
    std::vector<std::uint8_t> words;
    MeshNode records[kMeshNodeCount];
    for (int n = 0; n < kMeshNodeCount; ++n) {
        // Offsets count 4-byte words over all nodes. A triangle takes 1 + 3 * 3 = 10 words and the
        // closing zero one, so a first node with two triangles has 21 words and the next starts at
        // 21. A node without triangles still has one word.
        std::size_t first = words.size() / 4;
        const TriangleSet& triangles = nodes.triangles[n];
        for (int t = triangles.FindSetRun(0, 1); t >= 0; t = triangles.FindSetRun(t + 1, 1)) {
            int corners[3] = {};
            if (!mesh.GetTriangle(t, corners[0], corners[1], corners[2]))
                continue;
            AppendInt32LE(words, -3);
            for (int k = 0; k < 3; ++k) {
                // Each triangle has four entries in texFaces, and the first is passed over: corner
                // 1 of triangle 2 reads entry 4 * 2 + 1 + 1 = 10.
                int texIndex = mesh.texFaces[4 * t + 1 + k];
                SkinCoord coord = texIndex >= 0 && std::size_t(texIndex) < texCoords.size() ? texCoords[texIndex]
                                                                                            : SkinCoord{};
                AppendFloat32LE(words, static_cast<float>(ClampSkinPixels(coord.s) / 256.0));
                AppendFloat32LE(words, static_cast<float>(ClampSkinPixels(coord.t) / 256.0));
                AppendInt32LE(words, corners[k]);
            }
        }
        AppendInt32LE(words, 0);
        std::size_t count = words.size() / 4 - first;
        // Tested before the casts to 16 bits, and before anything is written to the file.
        if (first > 32767 || count > 32767)
            return false;  // beyond what a node record can hold
        MeshNode& record = records[n];
        triangles.CopyToBytes(record.triangleBits.data());
        nodes.vertices[n].CopyToBytes(record.vertexBits.data());
        record.firstGlWord = static_cast<std::int16_t>(first);
        record.glWordCount = static_cast<std::int16_t>(count);
    }

    long position = 0;
    glWordCount = static_cast<std::int32_t>(words.size() / 4);
    // The header goes out with length 0 and is rewritten once the data is behind it. Its length is
    // in bytes, while glWordCount is in words: 21 words make 84 bytes.
    if (!WriteProvisionalChunkHeader(file, kFlexGlCmdsChunk, 0, &position) || !WriteFlexBytes(file, words) ||
        !RewriteChunkHeader(file, position, kFlexGlCmdsChunk, static_cast<std::int32_t>(words.size())))
        return false;
    if (!WriteChunkHeader(file, kFlexMeshNodesChunk, kFlexMeshNodeSize * kFlexMeshNodeCount))
        return false;
    for (const MeshNode& record : records)
        if (!WriteMeshNode(file, record))
            return false;
    return true;
}
