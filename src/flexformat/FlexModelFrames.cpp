/*
 * Turns a FlexModel file image into plain decoded data that stands apart from the image. The image
 * first goes through the chunk walk, and the view that yields supplies the header, skin names,
 * command lists and frames. Each frame is decoded on its own, because its scale and translate
 * apply to its vertices and to its skeleton and reference points alike.
 */
#include "flexformat/FlexModelFrames.h"

#include <algorithm>
#include <cstdio>

#include "flexformat/FlexNormals.h"
#include "flexformat/FlexQuantise.h"

namespace {

// Skeleton and reference points are stored as whole steps of the frame's box
// with x negated; undoing that puts them back on the body.
FlexVec3 DecodeStoredPoint(const FlexFrame& frame, const FlexVec3& stored)
{
    return DecodeFramePoint(frame, FlexVec3{-stored.x, stored.y, stored.z});
}

FlexPointSet DecodePointSet(const FlexFrame& frame, const FlexPointSet& stored)
{
    return {DecodeStoredPoint(frame, stored.origin), DecodeStoredPoint(frame, stored.direction),
            DecodeStoredPoint(frame, stored.up)};
}

}  // namespace

// The first position seeds both corners, so no starting extremes are needed; when there is no
// position at all, min and max keep the caller's values.
bool FlexModelFrames::Bounds(FlexVec3& min, FlexVec3& max) const
{
    bool any = false;
    for (const FlexDecodedFrame& frame : frames)
        for (const FlexVec3& p : frame.positions) {
            if (!any) {
                min = max = p;
                any = true;
                continue;
            }
            min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
            max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
        }
    return any;
}

FlexDecodedFrame DecodeFlexFrameAt(const FlexModelView& model, int index)
{
    const FlexFrame frame = model.Frame(index);
    FlexDecodedFrame decoded;
    decoded.name = GetFlexText(frame.name, kFlexFrameNameSize);
    const int vertexCount = static_cast<int>(frame.vertices.size());
    decoded.positions.reserve(frame.vertices.size());
    decoded.normals.reserve(frame.vertices.size());
    for (int i = 0; i < vertexCount; ++i) {
        decoded.positions.push_back(DecodeFrameVertex(frame, i));
        // The byte may name an entry past the table; such a vertex has no normal.
        const int normal = frame.vertices[static_cast<std::size_t>(i)].normalIndex;
        // A zero vector is pushed rather than nothing, so that normals and positions stay the same
        // length and share one index.
        decoded.normals.push_back(normal < kFlexNormalCount ? kFlexNormals[normal] : FlexVec3{});
    }
    // A file may hold these points for fewer frames than it has, so each count is tested
    // separately and a frame beyond it keeps an empty list.
    if (index < model.SkeletonFrameCount())
        for (int c = 0; c < kFlexSkeletonClusterCount; ++c)
            decoded.clusters.push_back(DecodePointSet(frame, model.FrameSkeletonCluster(index, c)));
    if (index < model.ReferenceFrameCount())
        for (int k = 0; k < kFlexReferenceCount; ++k)
            decoded.references.push_back(DecodePointSet(frame, model.FrameReference(index, k)));
    return decoded;
}

FlexModelFrames DecodeFlexModelFrames(const FlexModelView& model)
{
    FlexModelFrames decoded;
    decoded.header = model.Header();
    for (int k = 0; k < model.SkinCount(); ++k)
        decoded.skins.push_back(model.SkinName(k));
    // Triangle expansion does no bounds checks, so the command lists must already have been
    // checked.
    for (int n = 0; n < model.MeshNodeCount(); ++n)
        decoded.nodes.push_back(GlCommandTriangles(model.CommandList(n)));
    decoded.frames.reserve(static_cast<std::size_t>(model.Header().frameCount));
    for (int f = 0; f < model.Header().frameCount; ++f)
        decoded.frames.push_back(DecodeFlexFrameAt(model, f));
    return decoded;
}

bool DecodeFlexModelImage(std::span<const std::uint8_t> image, FlexModelFrames& frames, std::string& reason)
{
    // The walk reports each chunk as it goes; nobody reads those lines here.
    std::FILE* console = std::fopen("/dev/null", "w");
    // Where /dev/null cannot be opened, a temporary file takes the lines instead.
    if (console == nullptr)
        console = std::tmpfile();
    if (console == nullptr) {
        reason = "Cannot open a console for the model walk";
        return false;
    }
    FlexWalkResult walk = WalkFlexChunks(image, kFlexFirstFrameName, console);
    // Closed before the result is looked at, so that both the failing and the successful return
    // release it.
    std::fclose(console);
    if (!walk.Ok()) {
        reason = walk.error;
        return false;
    }
    // Assigned only after a successful walk; on failure the caller's frames stay as they were and
    // only reason changes.
    frames = DecodeFlexModelFrames(walk.model);
    return true;
}
