#pragma once
// Puts a long file on disk while it is still being written. Every megabyte
// written asks a thread of its own to flush what has reached the file so far
// (as soon as its flush before is done), so that the flush that completes
// the file finds little left to wait for: the waits for the disk overlap the
// work that makes the next bytes. The file's own flush stays the one that
// counts; a failed early flush is kept for Finish(), since a system may
// report a failed write to one flush only.

#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <mutex>
#include <thread>

class EarlyFlush {
public:
    // For the file under `file`; without a thread (or a descriptor of its
    // own) to be had, Written() does nothing.
    explicit EarlyFlush(std::FILE* file);
    // Finishes.
    ~EarlyFlush();
    EarlyFlush(const EarlyFlush&) = delete;
    EarlyFlush& operator=(const EarlyFlush&) = delete;

    // `bytes` more have gone from the stream to the system. Called from one
    // thread at a time.
    void Written(std::size_t bytes);
    // Stops flushing, after the flush in progress or asked for; then the
    // error number of the first early flush that failed, or 0.
    int Finish();

private:
    void FlushWhenAsked();

    int descriptor_ = -1;  // a duplicate, so that closing the file's own does not pull it away
    std::mutex mutex_;
    std::condition_variable asked_;
    bool pending_ = false;
    bool stopping_ = false;
    int error_ = 0;
    static constexpr std::size_t kBytesPerFlush = 1 << 20;
    std::size_t unflushed_ = 0;  // written since the last flush was asked for
    std::thread thread_;
};
