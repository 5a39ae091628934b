#pragma once
// The second half of making an export's frames. The exporter poses the model
// for a frame (only its own thread may touch the model) and hands over the
// posed vertices and reference points; the writer turns them into the frame's
// record (vertex normals, quantisation, bytes) for the output file and into
// the frame's reference record for the work file. It does so on a thread of
// its own, a few frames behind the exporter, so that on two cores posing the
// next frames and writing this one overlap. Frames are written in the order
// they are handed over, with the same bytes as one thread would write.

#include <array>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "flexformat/FlexFormat.h"
#include "flexformat/FlexQuantise.h"
#include "flexformat/FlexVertexNormals.h"
#include "skeleton/ReferenceSkeleton.h"

class EarlyFlush;

// A frame's record in the work file ("refskel.bin"): 4 bytes of zero, then
// every reference point quantised in the frame's box, as three floats.
inline constexpr int kReferenceRecordSize = 4 + ReferenceSkeleton::kPointCount * 12;  // 1,336

class FrameWriter {
public:
    // What the exporter fills in for each frame.
    struct Frame {
        std::vector<FlexVec3> positions;  // one per vertex, mirrored on x
        ReferenceSkeleton references;     // as the pose left them
        std::string name;                 // at most 15 characters
    };

    // Frames go to `file` (behind the frames chunk's header) and their
    // reference records to `work`. Every frame's positions start as `still`,
    // so that the exporter need only set those of the vertices a pose moves.
    // `early`, when given, is told of every block of bytes that reaches the file.
    FrameWriter(std::FILE* file, std::FILE* work, std::span<const FlexVec3> still,
                std::span<const FlexTriangle> triangles, EarlyFlush* early = nullptr);
    // Waits for the frames handed over.
    ~FrameWriter();
    FrameWriter(const FrameWriter&) = delete;
    FrameWriter& operator=(const FrameWriter&) = delete;

    // The frame to fill next (its positions as the exporter last left them
    // in it), or null once a write has failed. Waits while every frame is in use.
    Frame* Next();
    // Hands the frame from Next over.
    void Submit();
    // Waits until every frame handed over is written and the last bytes have
    // gone to the files; true when all were written. After a failed write,
    // errno says why, as it would have on this thread.
    bool Finish();

private:
    static constexpr std::size_t kFrames = 8;
    // Frame records collect in one buffer that goes to the file whenever it
    // holds this much: a few large writes instead of one per frame.
    static constexpr std::size_t kBytesPerWrite = 256 << 10;

    // Writes one frame, on whichever thread writes.
    bool Write(const Frame& frame);
    void WriteHandedOver();

    std::FILE* file_;
    std::FILE* work_;
    EarlyFlush* early_;
    std::array<Frame, kFrames> frames_;

    // Used by the writing thread only.
    FlexVertexNormals normals_;
    QuantisedFrame quantised_;
    std::vector<std::uint8_t> bytes_;
    std::vector<std::uint8_t> record_;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t submitted_ = 0;  // frames handed over
    std::size_t written_ = 0;    // frames done with, written or not
    bool finishing_ = false;
    bool failed_ = false;
    int failure_ = 0;  // errno of the failed write
    // Not started when no thread could be made: then Submit writes at once.
    std::thread thread_;
};
