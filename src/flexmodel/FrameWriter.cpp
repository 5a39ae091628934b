/*
 * Passes posed frames through a ring of slots to a thread that encodes and writes them. submitted_
 * and written_ only grow; their difference is the number of slots in use, and each modulo kFrames
 * picks a slot. The mutex guards the counters and flags while both threads run, not the frame
 * contents, which belong to one side at a time. The exporter alternates Next and Submit, then
 * calls Finish, which writes the last partly filled block.
 */
#include "flexmodel/FrameWriter.h"

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "flexformat/FlexWriter.h"
#include "flexformat/LittleEndian.h"
#include "platform/EarlyFlush.h"
#include "platform/SafeFileWrite.h"

FrameWriter::FrameWriter(std::FILE* file, std::FILE* work, std::span<const FlexVec3> still,
                         std::span<const FlexTriangle> triangles, EarlyFlush* early)
    : file_(file), work_(work), early_(early), normals_(still.size(), triangles), record_(kReferenceRecordSize)
{
    for (Frame& frame : frames_)
        frame.positions.assign(still.begin(), still.end());
    // The size is tested only after a frame is appended, so the buffer can pass kBytesPerWrite by
    // up to one frame.
    bytes_.reserve(kBytesPerWrite + kFlexFrameHeaderSize + kFlexVertexSize * still.size());
    try {
        thread_ = std::thread([this] { WriteHandedOver(); });
    } catch (const std::system_error&) {
        // No thread to be had: Submit writes each frame itself.
    }
}

FrameWriter::~FrameWriter()
{
    if (!thread_.joinable())
        return;
    {
        std::lock_guard lock(mutex_);
        finishing_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

FrameWriter::Frame* FrameWriter::Next()
{
    std::unique_lock lock(mutex_);
    // With 10 submitted and 3 written, 7 slots are busy and slot 10 % 8 = 2 is free; at 11
    // submitted all 8 are busy and the exporter waits.
    changed_.wait(lock, [this] { return failed_ || submitted_ - written_ < kFrames; });
    return failed_ ? nullptr : &frames_[submitted_ % kFrames];
}

void FrameWriter::Submit()
{
    if (!thread_.joinable()) {
        if (!Write(frames_[submitted_ % kFrames])) {
            failed_ = true;
            failure_ = errno;
        }
        ++submitted_;
        ++written_;
        return;
    }
    bool wake = false;
    {
        std::lock_guard lock(mutex_);
        ++submitted_;
        // The writer is woken for half the frames at once, not for every
        // one: each wake-up costs both threads a system call.
        wake = submitted_ - written_ >= kFrames / 2;
    }
    // Skipping the wake-up cannot stall the exporter: it waits only at 8 outstanding frames, and
    // the writer was notified from 4 on. Finish wakes it for a smaller remainder.
    if (wake)
        changed_.notify_all();
}

bool FrameWriter::Finish()
{
    if (thread_.joinable()) {
        {
            std::lock_guard lock(mutex_);
            finishing_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }
    if (!failed_ && !(WriteFlexBytes(file_, bytes_) && std::fflush(work_) == 0)) {
        failed_ = true;
        failure_ = errno;
    }
    bytes_.clear();
    if (failed_)
        errno = failure_;
    return !failed_;
}

void FrameWriter::WriteHandedOver()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return finishing_ || submitted_ > written_; });
        // Finishing alone does not end the loop: frames still outstanding are written first.
        if (submitted_ == written_)
            return;
        // The exporter leaves this frame alone until it is counted written.
        const Frame& frame = frames_[written_ % kFrames];
        const bool skip = failed_;  // nothing more is written after a failure
        lock.unlock();
        const bool written = skip || Write(frame);
        // errno is per thread and later calls may change it, so it is saved at once for Finish to
        // restore on the exporter's thread.
        const int error = errno;
        lock.lock();
        if (!written) {
            failed_ = true;
            failure_ = error;
        }
        ++written_;
        // The exporter, when it waits for a frame, is woken once half of them
        // are free again rather than for every one.
        if (failed_ || submitted_ - written_ <= kFrames / 2)
            changed_.notify_all();
    }
}

bool FrameWriter::Write(const Frame& frame)
{
    QuantiseFrame(frame.positions, normals_.Compute(frame.positions), frame.name.c_str(), quantised_);
    AppendFlexFrame(bytes_, quantised_.frame);
    if (bytes_.size() >= kBytesPerWrite) {
        if (!WriteFlexBytes(file_, bytes_) || !StartWritingBack(file_))
            return false;
        if (early_)
            early_->Written(bytes_.size());
        bytes_.clear();
    }

    std::fill(record_.begin(), record_.end(), std::uint8_t{0});
    // Bytes 0 to 3 stay zero. Point 2 starts at 4 + 12 * 2 = 28, with y at 32 and z at 36.
    for (int p = 0; p < ReferenceSkeleton::kPointCount; ++p) {
        const Vector3& point = frame.references.points[p];
        const FlexVec3 stored = QuantiseReferencePoint(quantised_.box, {point.x, point.y, point.z});
        PutFloat32LE(record_.data() + 4 + 12 * p, stored.x);
        PutFloat32LE(record_.data() + 8 + 12 * p, stored.y);
        PutFloat32LE(record_.data() + 12 + 12 * p, stored.z);
    }
    return std::fwrite(record_.data(), 1, record_.size(), work_) == record_.size();
}
