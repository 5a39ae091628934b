/*
 * Checks a model image chunk by chunk and gives out decoded pieces of it. WalkFlexChunks moves a
 * cursor over the image, notes in a FlexModelLayout where each needed chunk's data begins, and
 * resolves the chosen frame when it meets the frames chunk. Checks that span several chunks wait
 * until the loop is done, because the chunks they need may come in different orders. Only then is
 * the layout moved into a FlexModelView, whose accessors add offsets without testing them and so
 * depend on those checks and on indices in range.
 */
#include "flexformat/FlexChunkWalk.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <utility>

#include "flexformat/FlexGlCommands.h"
#include "flexformat/LittleEndian.h"

namespace {

enum class Chunk { Header, Skin, StCoord, Tris, Frames, GlCmds, MeshNodes, Skeleton, References };

// Ties an identifier and its required version to the switch case that handles the chunk and to the
// message for a version mismatch.
struct KnownChunk {
    FlexChunkKind kind;
    Chunk chunk;
    const char* versionError;
};

constexpr KnownChunk kKnownChunks[] = {
    {kFlexHeaderChunk, Chunk::Header, "Invalid HEADER chunk version number"},
    {kFlexSkinChunk, Chunk::Skin, "Invalid SKIN chunk version number"},
    {kFlexStCoordChunk, Chunk::StCoord, "Invalid ST COORD chunk version number"},
    {kFlexTrisChunk, Chunk::Tris, "Invalid TRIS chunk version number"},
    {kFlexFramesChunk, Chunk::Frames, "Invalid FRAMES chunk version number"},
    {kFlexGlCmdsChunk, Chunk::GlCmds, "Invalid GLCMDS chunk version number"},
    {kFlexMeshNodesChunk, Chunk::MeshNodes, "Invalid MESH NODES chunk version number"},
    {kFlexSkeletonChunk, Chunk::Skeleton, "Invalid SKELETON chunk version number"},
    {kFlexReferencesChunk, Chunk::References, "Invalid REFERENCES chunk version number"},
};

// Compares with strcmp, so ident must be NUL-terminated; DecodeChunkHeader sees to that. Null
// means the identifier is not in the table, which the walk answers with a warning, not a failure.
const KnownChunk* FindKnownChunk(const char* ident)
{
    for (const KnownChunk& known : kKnownChunks)
        if (std::strcmp(known.kind.ident, ident) == 0)
            return &known;
    return nullptr;
}

// Chunk and frame names come from the file: each control character (a line
// break, the start of a terminal escape sequence) is shown as '_', so that a
// file cannot forge console lines or drive the terminal.
std::string Printable(std::string_view name)
{
    std::string text(name);
    for (char& c : text) {
        // Where char is signed, a byte such as 0xE9 would be negative and pass for a control
        // character; as unsigned it is 233 and stays unchanged.
        unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F)
            c = '_';
    }
    return text;
}

// The attribute lets the compiler check the arguments of each call against its format string.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

std::string Format(const char* format, ...)
{
    // vsnprintf cuts longer text to 199 characters and still terminates it.
    char text[200];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

// The frame records must fit the vertex count and lie inside "frames".
std::string CheckFrames(const FlexHeader& h, const FlexChunkData& frames)
{
    // Negative counts must go first: they would make the products below negative and so let the
    // size tests pass.
    if (h.vertexCount < 0 || h.frameCount < 0)
        return "Invalid (<0) vertex or frame count in model";
    // With 100 vertices a record needs 400 bytes behind its frame header. A larger frameSize is
    // accepted, as frames are stepped by frameSize and not by the computed minimum.
    if (h.frameSize < kFlexFrameHeaderSize + std::int64_t{kFlexVertexSize} * h.vertexCount)
        return Format("Frame size %d is too small for %d vertices", h.frameSize, h.vertexCount);
    // The product is taken in 64 bits: 65536 frames of 65536 bytes would not fit in 32 bits.
    if (std::int64_t{h.frameSize} * h.frameCount > static_cast<std::int64_t>(frames.size))
        return Format("%d frames of %d bytes run past the end of the FRAMES chunk", h.frameCount, h.frameSize);
    return {};
}

// Mesh node records and their command lists must lie inside their chunks.
std::string CheckMeshNodes(std::span<const std::uint8_t> image, const FlexModelLayout& layout)
{
    const FlexHeader& h = layout.header;
    if (h.meshNodeCount < 0 || h.meshNodeCount > kFlexMeshNodeCount)
        return Format("Invalid mesh node count %d (the node mask picks at most %d)", h.meshNodeCount,
                      kFlexMeshNodeCount);
    if (std::int64_t{kFlexMeshNodeSize} * h.meshNodeCount > static_cast<std::int64_t>(layout.meshNodes.size))
        return Format("MESH NODES chunk is too short for %d mesh nodes", h.meshNodeCount);
    // Command lists are addressed in 4-byte words, so one to three bytes left over at the end of
    // the chunk do not count.
    std::int64_t glWords = static_cast<std::int64_t>(layout.glcmds.size / 4);
    for (int n = 0; n < h.meshNodeCount; ++n) {
        const std::uint8_t* record = image.data() + layout.meshNodes.offset + std::size_t{kFlexMeshNodeSize} * n;
        // The two 16-bit values follow the record's two 256-byte bit fields.
        std::int64_t first = GetInt16LE(record + 512);
        std::int64_t count = GetInt16LE(record + 514);
        // In a chunk of 100 words, a list at word 90 may hold 10 words but not 11. An empty list
        // may start right at the end.
        if (first < 0 || count < 0 || first + count > glWords)
            return Format("Command list of mesh node %d lies outside the GLCMDS chunk", n);
        // The bounds are settled by now, so subspan is valid. CheckGlCommandList then judges the
        // commands themselves against the vertex count.
        std::string error = CheckGlCommandList(
            image.subspan(layout.glcmds.offset + static_cast<std::size_t>(first) * 4, static_cast<std::size_t>(count) * 4),
            h.vertexCount, n);
        if (!error.empty())
            return error;
    }
    return {};
}

// Where the chosen frame's cluster positions begin in "skeleton" data, or
// nothing when the chunk has no positions; an error when they do not fit.
std::string LocateSkeletonPositions(const std::uint8_t* data, std::size_t size, int frameIndex,
                                    std::optional<std::size_t>* positions)
{
    // The cluster count is read at byte 4 and the per-cluster counts start at byte 8, so 8 bytes
    // must be there first.
    if (size < 8)
        return "SKELETON chunk is too short for its cluster count";
    std::int64_t clusterCount = GetInt32LE(data + 4);
    // Dividing the remaining size by 4 limits the count to entries that really exist, which keeps
    // the loop below inside the data.
    if (clusterCount < 0 || clusterCount > static_cast<std::int64_t>((size - 8) / 4))
        return "Invalid cluster count in SKELETON chunk";
    std::int64_t listedVertices = 0;
    for (std::int64_t c = 0; c < clusterCount; ++c) {
        std::int64_t count = GetInt32LE(data + 8 + 4 * c);
        if (count < 0)
            return "Invalid cluster vertex count in SKELETON chunk";
        listedVertices += count;
    }
    // The flag lies behind the cluster counts and all listed vertex indices. Three clusters of 10
    // vertices each put it at 8 + 12 + 120 = 140.
    std::int64_t presentAt = 8 + 4 * clusterCount + 4 * listedVertices;
    if (presentAt + 4 > static_cast<std::int64_t>(size))
        return "SKELETON chunk is too short for its vertex lists";
    // A zero flag means that no positions follow. That is a valid chunk, so the result is cleared
    // and no error is returned.
    if (GetInt32LE(data + presentAt) == 0) {
        positions->reset();
        return {};
    }
    // Positions start right behind the 4-byte flag, one 108-byte block per frame. With the flag at
    // 140, frame 2 begins at 144 + 216 = 360.
    std::int64_t at = presentAt + 4 + std::int64_t{kFlexSkeletonFrameSize} * frameIndex;
    if (at + kFlexSkeletonFrameSize > static_cast<std::int64_t>(size))
        return "Skeleton positions of the chosen frame lie past the end of the SKELETON chunk";
    *positions = static_cast<std::size_t>(at);
    return {};
}

}  // namespace

// Keeps a span and not a copy of the bytes, so the image must outlive the view and every copy of
// it.
FlexModelView::FlexModelView(std::span<const std::uint8_t> image, FlexModelLayout layout)
    : image_(image), layout_(std::move(layout))
{
}

std::string FlexModelView::FrameName(int index) const
{
    // The name sits behind the scale and translate vectors, 12 bytes each.
    std::size_t at = layout_.frames.offset + static_cast<std::size_t>(layout_.header.frameSize) * index + 24;
    return GetFlexText(image_.data() + at, kFlexFrameNameSize);
}

// Names are compared exactly, including case. Each call reads the names afresh from the image.
int FlexModelView::FindFrame(std::string_view name) const
{
    for (int i = 0; i < layout_.header.frameCount; ++i)
        if (FrameName(i) == name)
            return i;
    return -1;
}

FlexFrame FlexModelView::Frame(int index) const
{
    std::size_t at = layout_.frames.offset + static_cast<std::size_t>(layout_.header.frameSize) * index;
    return DecodeFlexFrame(image_.data() + at, layout_.header.vertexCount);
}

// Turns the record's word position and count into bytes: first word 90 with 10 words gives 40
// bytes from offset 360 of the chunk data. The span points into the image.
std::span<const std::uint8_t> FlexModelView::CommandList(int node) const
{
    MeshNode record = DecodeMeshNode(image_.data() + layout_.meshNodes.offset + std::size_t{kFlexMeshNodeSize} * node);
    return image_.subspan(layout_.glcmds.offset + static_cast<std::size_t>(record.firstGlWord) * 4,
                          static_cast<std::size_t>(record.glWordCount) * 4);
}

// Dereferences the optional offset, so HasReferences() must be true before the call.
FlexPointSet FlexModelView::Reference(int k) const
{
    return DecodeFlexPointSet(image_.data() + *layout_.referencePositions + std::size_t{kFlexPointSetSize} * k);
}

// Needs HasSkeleton() to be true, for the same reason as Reference().
FlexPointSet FlexModelView::SkeletonCluster(int c) const
{
    return DecodeFlexPointSet(image_.data() + *layout_.skeletonPositions + std::size_t{kFlexPointSetSize} * c);
}

int FlexModelView::SkinCount() const
{
    // The division drops a partial name at the end; with no skin chunk the size is 0 and so is the
    // result.
    std::size_t held = layout_.skins.size / kFlexSkinNameSize;
    // A header count of 5 with room for 3 names gives 3. Negative counts are caught before the
    // conversion to an unsigned type would make them huge.
    return layout_.header.skinCount <= 0 ? 0 : static_cast<int>(std::min<std::size_t>(layout_.header.skinCount, held));
}

std::string FlexModelView::SkinName(int k) const
{
    return GetFlexText(image_.data() + layout_.skins.offset + std::size_t{kFlexSkinNameSize} * k, kFlexSkinNameSize);
}

// Counts from frame 0's block, while SkeletonCluster() starts at the chosen frame's. The frame
// index is not tested here.
FlexPointSet FlexModelView::FrameSkeletonCluster(int frame, int c) const
{
    return DecodeFlexPointSet(image_.data() + layout_.skeletonFrames + std::size_t{kFlexSkeletonFrameSize} * frame +
                              std::size_t{kFlexPointSetSize} * c);
}

FlexPointSet FlexModelView::FrameReference(int frame, int k) const
{
    return DecodeFlexPointSet(image_.data() + layout_.referenceFrames + std::size_t{kFlexReferenceFrameSize} * frame +
                              std::size_t{kFlexPointSetSize} * k);
}

FlexWalkResult WalkFlexChunks(std::span<const std::uint8_t> image, const std::string& frameName, std::FILE* console)
{
    FlexWalkResult result;
    FlexModelLayout layout;
    layout.frameName = frameName;
    // Stores the message and returns the result with its model still default-constructed, so
    // callers must test Ok() before using the model.
    auto fail = [&](std::string message) {
        result.error = std::move(message);
        return result;
    };

    const std::size_t end = image.size();
    std::size_t cursor = 0;
    while (cursor < end) {
        // Compares what is left instead of adding to the cursor; the loop condition keeps the
        // subtraction from wrapping.
        if (end - cursor < static_cast<std::size_t>(kFlexChunkHeaderSize))
            return fail("Incomplete chunk header at the end of model");
        FlexChunkHeader chunk = DecodeChunkHeader(image.data() + cursor);
        const std::string shownIdent = Printable(chunk.ident);
        // Printed before the chunk is judged, so the console also shows the chunk that makes the
        // walk fail.
        std::fprintf(console, "%-32s version %d, length %d bytes.\n", shownIdent.c_str(), chunk.version, chunk.size);
        // Also keeps the cast to an unsigned size further down from turning a negative length into
        // a huge one.
        if (chunk.size <= 0)
            return fail("Invalid (<=0) chunk size in model");

        const KnownChunk* known = FindKnownChunk(chunk.ident);
        // Unknown chunks are skipped by their stated size. Their data is not read, so an excessive
        // size shows only in the cursor test after the loop.
        if (known == nullptr) {
            std::fprintf(console, "WARNING: Unrecognized chunk identifier: %s\n", shownIdent.c_str());
        } else {
            if (chunk.version != known->kind.version)
                return fail(known->versionError);
            // A known chunk's data is read below, so it must lie inside the image.
            std::size_t size = static_cast<std::size_t>(chunk.size);
            // The header test above guarantees that this subtraction does not go below zero.
            if (size > end - cursor - kFlexChunkHeaderSize)
                return fail("Invalid (too big) chunk size in model");
            FlexChunkData data{cursor + kFlexChunkHeaderSize, size, true};
            const std::uint8_t* bytes = image.data() + data.offset;

            switch (known->chunk) {
            case Chunk::Header: {
                if (size < static_cast<std::size_t>(kFlexHeaderSize))
                    return fail("HEADER chunk is shorter than 40 bytes");
                layout.headerData = data;
                const FlexHeader& h = layout.header = DecodeFlexHeader(bytes);
                std::fprintf(console,
                             "    Skins are %d x %d pixels.\n    %d skins identified.\n"
                             "    %d animation frames, size %d each.\n"
                             "    %d 3D vertices, %d texture verteces, and %d glcmds.\n"
                             "    %d triangles, %d mesh nodes.\n",
                             h.skinWidth, h.skinHeight, h.skinCount, h.frameCount, h.frameSize, h.vertexCount,
                             h.texCoordCount, h.glWordCount, h.triangleCount, h.meshNodeCount);
                break;
            }
            case Chunk::Frames: {
                // The frame count, frame size and vertex count come from the header, so the
                // records cannot be checked or searched without it.
                if (!layout.headerData.present)
                    return fail("FRAMES chunk comes before the HEADER chunk");
                layout.frames = data;
                std::string error = CheckFrames(layout.header, data);
                if (!error.empty())
                    return fail(error);
                // A temporary view over a copy of the layout, made after CheckFrames passed so
                // that FrameName stays inside the image.
                FlexModelView frames(image, layout);
                // Replaces the placeholder by the real name of frame 0, which the search below
                // then finds at index 0. In a file without frames the placeholder stays and the
                // search fails.
                if (layout.frameName == kFlexFirstFrameName && layout.header.frameCount > 0)
                    layout.frameName = frames.FrameName(0);
                std::fprintf(console, "    searching for frame '%s'...\n", Printable(layout.frameName).c_str());
                layout.frameIndex = frames.FindFrame(layout.frameName);
                if (layout.frameIndex < 0)
                    return fail("No such frame name!");
                break;
            }
            // Only the place is noted here; the command lists are checked after the loop, when the
            // mesh nodes and the vertex count are known too.
            case Chunk::GlCmds:
                layout.glcmds = data;
                break;
            case Chunk::MeshNodes:
                layout.meshNodes = data;
                break;
            case Chunk::Skeleton: {
                std::string error =
                    LocateSkeletonPositions(bytes, size, layout.frameIndex, &layout.skeletonPositions);
                if (!error.empty())
                    return fail(error);
                // Cleared first, so that a further skeleton chunk without positions leaves no
                // count from an earlier one.
                layout.skeletonFrameCount = 0;
                if (layout.skeletonPositions) {
                    *layout.skeletonPositions += data.offset;
                    // The located offset, by now relative to the image, belongs to the chosen
                    // frame; stepping back frameIndex blocks gives frame 0's.
                    layout.skeletonFrames =
                        *layout.skeletonPositions - std::size_t{kFlexSkeletonFrameSize} * layout.frameIndex;
                    // Whole blocks only: 250 bytes from frame 0's positions to the chunk's end
                    // make 2 frames.
                    layout.skeletonFrameCount =
                        static_cast<int>((data.offset + size - layout.skeletonFrames) / kFlexSkeletonFrameSize);
                }
                break;
            }
            case Chunk::References: {
                // The blocks of 252 bytes start at byte 8, so frame 2's begins at 8 + 504 = 512.
                std::int64_t at = 8 + std::int64_t{kFlexReferenceFrameSize} * layout.frameIndex;
                if (at + kFlexReferenceFrameSize > static_cast<std::int64_t>(size))
                    return fail("Reference positions of the chosen frame lie past the end of the REFERENCES chunk");
                layout.referencePositions = data.offset + static_cast<std::size_t>(at);
                layout.referenceFrames = data.offset + 8;
                // The fit test above has shown that size is at least 260, so the subtraction
                // cannot wrap.
                layout.referenceFrameCount = static_cast<int>((size - 8) / kFlexReferenceFrameSize);
                break;
            }
            case Chunk::Skin:
                layout.skins = data;
                break;
            // Nothing is recorded for these two; their version and size have been checked above
            // like those of the other known chunks.
            case Chunk::StCoord:
            case Chunk::Tris:
                break;
            }
        }
        cursor += kFlexChunkHeaderSize + static_cast<std::size_t>(chunk.size);
    }
    // An unrecognized chunk can carry the cursor past the end: in a 100-byte image, a 40-byte
    // header with a stated size of 70 leads to 110.
    if (cursor != end)
        return fail("Invalid (too big) chunk size in model");

    // Header, frames, command lists and mesh nodes are required; skins, skeleton and references
    // may be absent.
    if (!layout.headerData.present)
        return fail("Missing HEADER chunk in model");
    if (!layout.frames.present)
        return fail("Missing FRAMES chunk in model");
    if (!layout.glcmds.present)
        return fail("Missing GLCMDS chunk in model");
    if (!layout.meshNodes.present)
        return fail("Missing MESH NODES chunk in model");

    // A later "header" chunk may have changed the counts the frames were checked with.
    std::string error = CheckFrames(layout.header, layout.frames);
    // The index was found under the earlier frame count and must be below the final one as well.
    if (error.empty() && layout.frameIndex >= layout.header.frameCount)
        error = "No such frame name!";
    // Comes after CheckFrames because it hands the vertex count on to the command list check.
    if (error.empty())
        error = CheckMeshNodes(image, layout);
    if (!error.empty())
        return fail(error);

    result.model = FlexModelView(image, std::move(layout));
    return result;
}
