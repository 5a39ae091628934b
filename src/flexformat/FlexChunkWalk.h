#pragma once
// The strict, validating reader of a whole FlexModel file image.
//
// The walk goes through the chunks from offset 0 to the end of the image,
// prints one line per chunk (and the header values and the frame search) to
// the console, and records where the data the converter needs begins. It
// refuses any file whose sizes, counts, offsets or indices do not fit, so that
// everything a FlexModelView hands out afterwards lies inside the image.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "flexformat/FlexFormat.h"

// The frame name that stands for the first frame of the file.
inline constexpr const char* kFlexFirstFrameName = ":-)";

struct FlexChunkData {
    std::size_t offset = 0;  // of the data, behind the chunk header
    std::size_t size = 0;
    bool present = false;
};

struct FlexModelLayout {
    FlexHeader header;
    FlexChunkData headerData;
    FlexChunkData frames;
    FlexChunkData glcmds;
    FlexChunkData meshNodes;
    std::string frameName;  // name of the chosen frame
    int frameIndex = 0;
    std::optional<std::size_t> referencePositions;  // the chosen frame's 7 references (252 bytes)
    std::optional<std::size_t> skeletonPositions;   // the chosen frame's 3 cluster positions (108 bytes)
    // For readers that show every frame: the skin path names, and where frame
    // 0's cluster and reference positions begin with the number of whole
    // frames of them each chunk holds (0 when it has none).
    FlexChunkData skins;
    std::size_t skeletonFrames = 0;
    int skeletonFrameCount = 0;
    std::size_t referenceFrames = 0;
    int referenceFrameCount = 0;
};

// A file image that passed the strict walk, with bounds-safe accessors.
class FlexModelView {
public:
    FlexModelView() = default;
    FlexModelView(std::span<const std::uint8_t> image, FlexModelLayout layout);

    const FlexHeader& Header() const { return layout_.header; }
    const FlexModelLayout& Layout() const { return layout_; }

    // Index of the first frame with exactly this name, or -1.
    int FindFrame(std::string_view name) const;
    std::string FrameName(int index) const;
    FlexFrame Frame(int index) const;  // index in 0..frameCount-1
    int MeshNodeCount() const { return layout_.header.meshNodeCount; }
    std::span<const std::uint8_t> CommandList(int node) const;  // node in 0..meshNodeCount-1

    bool HasReferences() const { return layout_.referencePositions.has_value(); }
    FlexPointSet Reference(int k) const;  // k in 0..6
    bool HasSkeleton() const { return layout_.skeletonPositions.has_value(); }
    FlexPointSet SkeletonCluster(int c) const;  // c in 0..2

    // The skin path names the header counts, as far as the "skin" chunk holds them.
    int SkinCount() const;
    std::string SkinName(int k) const;  // k in 0..SkinCount()-1
    // Any frame's positions, not only the chosen frame's.
    int SkeletonFrameCount() const { return layout_.skeletonFrameCount; }
    FlexPointSet FrameSkeletonCluster(int frame, int c) const;  // frame in 0..SkeletonFrameCount()-1
    int ReferenceFrameCount() const { return layout_.referenceFrameCount; }
    FlexPointSet FrameReference(int frame, int k) const;  // frame in 0..ReferenceFrameCount()-1

private:
    std::span<const std::uint8_t> image_;
    FlexModelLayout layout_;
};

struct FlexWalkResult {
    std::string error;  // the fatal message; empty when the file passed
    FlexModelView model;

    bool Ok() const { return error.empty(); }
};

// Walks the image, choosing the frame named frameName (kFlexFirstFrameName for
// the first one). Chunk lines, header values and the frame search go to console.
FlexWalkResult WalkFlexChunks(std::span<const std::uint8_t> image, const std::string& frameName, std::FILE* console);
