#pragma once
// Small FlexModel files for the tests and the benchmark, built with the format
// code. A fixture is a list of chunks whose data tests may change freely
// (patch a field, cut bytes, reorder, drop a chunk) before the file is written.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "flexformat/FlexFormat.h"
#include "flexformat/FlexWriter.h"
#include "flexformat/LittleEndian.h"

namespace flexfixture {

struct Chunk {
    std::string ident;
    std::int32_t version = 1;
    std::vector<std::uint8_t> data;
    std::optional<std::int32_t> declaredSize;  // the header's size when it must lie about the data
};

struct File {
    std::vector<Chunk> chunks;

    Chunk& Find(const std::string& ident)
    {
        for (Chunk& chunk : chunks)
            if (chunk.ident == ident)
                return chunk;
        throw std::logic_error("fixture has no chunk " + ident);
    }

    void Remove(const std::string& ident)
    {
        std::erase_if(chunks, [&](const Chunk& chunk) { return chunk.ident == ident; });
    }

    // Overwrites an int32 or int16 field of a chunk's data.
    void PatchInt32(const std::string& ident, std::size_t offset, std::int32_t value)
    {
        PutInt32LE(Find(ident).data.data() + offset, value);
    }
    void PatchInt16(const std::string& ident, std::size_t offset, std::int16_t value)
    {
        PutInt16LE(Find(ident).data.data() + offset, value);
    }

    std::vector<std::uint8_t> Image() const
    {
        std::vector<std::uint8_t> image;
        for (const Chunk& chunk : chunks) {
            AppendChunkHeader(image, chunk.ident.c_str(), chunk.version, Size(chunk));
            image.insert(image.end(), chunk.data.begin(), chunk.data.end());
        }
        return image;
    }

    bool Write(const std::filesystem::path& path) const
    {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (file == nullptr)
            return false;
        bool ok = true;
        for (const Chunk& chunk : chunks)
            ok = ok && WriteChunkHeader(file, chunk.ident.c_str(), chunk.version, Size(chunk)) &&
                 WriteFlexBytes(file, chunk.data);
        return std::fclose(file) == 0 && ok;
    }

private:
    static std::int32_t Size(const Chunk& chunk)
    {
        return chunk.declaredSize ? *chunk.declaredSize : static_cast<std::int32_t>(chunk.data.size());
    }
};

// One drawing command: head < 0 for a fan, > 0 for a strip. The vertex list is
// written as given, so a head that disagrees with it makes a broken command.
struct Command {
    std::int32_t head = 0;
    std::vector<FlexGlVertex> vertices;
};

struct Model {
    std::vector<FlexFrame> frames;
    std::vector<std::vector<Command>> nodes;               // one command list per mesh node
    std::vector<std::vector<FlexPointSet>> references;     // 7 per frame; empty: no "references" chunk
    std::vector<std::vector<FlexPointSet>> skeleton;       // 3 per frame; empty: no "skeleton" chunk
    std::vector<std::vector<std::int32_t>> clusterVertices = {{0}, {1, 2}, {3}};
    int triangleCount = 2;
};

inline FlexFrame MakeFrame(const char* name, FlexVec3 scale, FlexVec3 translate, std::vector<FlexVertex> vertices)
{
    FlexFrame frame;
    frame.scale = scale;
    frame.translate = translate;
    SetFlexText(frame.name, kFlexFrameNameSize, name);
    frame.vertices = std::move(vertices);
    return frame;
}

// The chunks of a model in the order the exporter writes them, with a header
// whose counts match the content.
inline File Build(const Model& model)
{
    const int vertexCount = model.frames.empty() ? 0 : static_cast<int>(model.frames[0].vertices.size());
    const int frameCount = static_cast<int>(model.frames.size());
    File file;

    std::vector<std::uint8_t> glcmds;
    std::vector<MeshNode> nodes(model.nodes.size());
    for (std::size_t n = 0; n < model.nodes.size(); ++n) {
        std::size_t first = glcmds.size() / 4;
        for (const Command& command : model.nodes[n]) {
            AppendInt32LE(glcmds, command.head);
            for (const FlexGlVertex& v : command.vertices)
                AppendFlexGlVertex(glcmds, v);
        }
        AppendInt32LE(glcmds, 0);
        nodes[n].firstGlWord = static_cast<std::int16_t>(first);
        nodes[n].glWordCount = static_cast<std::int16_t>(glcmds.size() / 4 - first);
    }

    FlexHeader header{256, 256, kFlexFrameHeaderSize + kFlexVertexSize * vertexCount, 2, vertexCount, 4,
                      model.triangleCount, static_cast<std::int32_t>(glcmds.size() / 4), frameCount,
                      static_cast<std::int32_t>(model.nodes.size())};
    Chunk& h = file.chunks.emplace_back(Chunk{kFlexHeaderChunk.ident, kFlexHeaderChunk.version, {}, {}});
    AppendFlexHeader(h.data, header);

    Chunk& skin = file.chunks.emplace_back(Chunk{kFlexSkinChunk.ident, kFlexSkinChunk.version, {}, {}});
    AppendTextField(skin.data, "models/player/elf/!skin.m8", kFlexSkinNameSize);
    AppendTextField(skin.data, "models/player/elf/!skindmg.m8", kFlexSkinNameSize);

    Chunk& st = file.chunks.emplace_back(Chunk{kFlexStCoordChunk.ident, kFlexStCoordChunk.version, {}, {}});
    for (std::int16_t i = 0; i < 4; ++i)
        AppendFlexTexCoord(st.data, FlexTexCoord{static_cast<std::int16_t>(i * 64), static_cast<std::int16_t>(255 - i)});

    Chunk& tris = file.chunks.emplace_back(Chunk{kFlexTrisChunk.ident, kFlexTrisChunk.version, {}, {}});
    for (int t = 0; t < model.triangleCount; ++t)
        AppendFlexTriangle(tris.data, FlexTriangle{{0, 1, 2}, {0, 1, 2}});

    Chunk& frames = file.chunks.emplace_back(Chunk{kFlexFramesChunk.ident, kFlexFramesChunk.version, {}, {}});
    for (const FlexFrame& frame : model.frames)
        AppendFlexFrame(frames.data, frame);

    file.chunks.push_back(Chunk{kFlexGlCmdsChunk.ident, kFlexGlCmdsChunk.version, glcmds, {}});

    Chunk& meshNodes = file.chunks.emplace_back(Chunk{kFlexMeshNodesChunk.ident, kFlexMeshNodesChunk.version, {}, {}});
    for (const MeshNode& node : nodes)
        AppendMeshNode(meshNodes.data, node);

    if (!model.skeleton.empty()) {
        Chunk& s = file.chunks.emplace_back(Chunk{kFlexSkeletonChunk.ident, kFlexSkeletonChunk.version, {}, {}});
        AppendInt32LE(s.data, 5);
        AppendInt32LE(s.data, static_cast<std::int32_t>(model.clusterVertices.size()));
        for (const auto& cluster : model.clusterVertices)
            AppendInt32LE(s.data, static_cast<std::int32_t>(cluster.size()));
        for (const auto& cluster : model.clusterVertices)
            for (std::int32_t v : cluster)
                AppendInt32LE(s.data, v);
        AppendInt32LE(s.data, 1);
        for (const auto& frame : model.skeleton)
            for (const FlexPointSet& points : frame)
                AppendFlexPointSet(s.data, points);
    }
    if (!model.references.empty()) {
        Chunk& r = file.chunks.emplace_back(Chunk{kFlexReferencesChunk.ident, kFlexReferencesChunk.version, {}, {}});
        AppendInt32LE(r.data, 0);
        AppendInt32LE(r.data, 1);
        for (const auto& frame : model.references)
            for (const FlexPointSet& points : frame)
                AppendFlexPointSet(r.data, points);
    }
    return file;
}

// Stored points (in the frame's quantised space) that decode in `frame` to
// `origin`, origin + dirArm and origin + upArm.
inline FlexPointSet ArmsFrom(const FlexFrame& frame, FlexVec3 origin, FlexVec3 dirArm, FlexVec3 upArm)
{
    auto store = [&](FlexVec3 p) {
        return FlexVec3{(p.x - frame.translate.x) / frame.scale.x, (p.y - frame.translate.y) / frame.scale.y,
                        (p.z - frame.translate.z) / frame.scale.z};
    };
    return FlexPointSet{store(origin), store({origin.x + dirArm.x, origin.y + dirArm.y, origin.z + dirArm.z}),
                        store({origin.x + upArm.x, origin.y + upArm.y, origin.z + upArm.z})};
}

// Four vertices, two frames ("stand01", "walk1") and 16 mesh nodes: node 0
// draws one three-vertex fan, node 1 one four-vertex strip, the rest nothing.
inline Model SmallModel()
{
    Model model;
    std::vector<FlexVertex> vertices = {{1, 2, 3, 0}, {4, 5, 6, 5}, {7, 8, 9, 84}, {10, 11, 12, 161}};
    model.frames.push_back(MakeFrame("stand01", {1.0f, 2.0f, 0.5f}, {10.0f, -20.0f, 0.25f}, vertices));
    model.frames.push_back(MakeFrame("walk1", {2.0f, 2.0f, 2.0f}, {0.0f, 0.0f, 0.0f}, vertices));
    model.nodes.resize(kFlexMeshNodeCount);
    model.nodes[0].push_back(Command{-3, {{0.25f, 0.5f, 0}, {0.5f, 0.75f, 1}, {0.75f, 0.125f, 2}}});
    model.nodes[1].push_back(Command{4, {{0.0f, 0.0f, 0}, {0.5f, 0.0f, 1}, {0.0f, 0.5f, 2}, {0.5f, 0.5f, 3}}});
    return model;
}

// SmallModel with 7 references and 3 skeleton clusters per frame. In frame f
// set k has its origin at (k, 2f, 0) in model space; reference arms run 3
// along x and 4 along y (a right angle), cluster arms 3 along x and (3, 3, 0)
// (an eighth of a turn).
inline Model SmallModelWithPoints()
{
    Model model = SmallModel();
    for (std::size_t f = 0; f < model.frames.size(); ++f) {
        std::vector<FlexPointSet> references, skeleton;
        for (int k = 0; k < kFlexReferenceCount; ++k)
            references.push_back(ArmsFrom(model.frames[f], {float(k), float(2 * f), 0.0f}, {3, 0, 0}, {0, 4, 0}));
        for (int c = 0; c < kFlexSkeletonClusterCount; ++c)
            skeleton.push_back(ArmsFrom(model.frames[f], {float(c), float(2 * f), 0.0f}, {3, 0, 0}, {3, 3, 0}));
        model.references.push_back(references);
        model.skeleton.push_back(skeleton);
    }
    return model;
}

}  // namespace flexfixture
