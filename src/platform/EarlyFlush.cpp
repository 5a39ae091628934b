#include "platform/EarlyFlush.h"

#include <cerrno>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

EarlyFlush::EarlyFlush(std::FILE* file)
{
    if (!file)
        return;
    descriptor_ = ::fcntl(::fileno(file), F_DUPFD_CLOEXEC, 0);
    if (descriptor_ < 0)
        return;
    try {
        thread_ = std::thread([this] { FlushWhenAsked(); });
    } catch (const std::system_error&) {
        ::close(descriptor_);
        descriptor_ = -1;
    }
}

EarlyFlush::~EarlyFlush()
{
    Finish();
}

void EarlyFlush::Written(std::size_t bytes)
{
    if (!thread_.joinable())
        return;
    // A flush for every few blocks: each one makes the disk commit, and that
    // slows the writes beside it when it comes too often.
    unflushed_ += bytes;
    if (unflushed_ < kBytesPerFlush)
        return;
    unflushed_ = 0;
    {
        std::lock_guard lock(mutex_);
        pending_ = true;
    }
    asked_.notify_one();
}

int EarlyFlush::Finish()
{
    if (thread_.joinable()) {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        asked_.notify_one();
        thread_.join();
    }
    if (descriptor_ >= 0)
        ::close(descriptor_);
    descriptor_ = -1;
    return error_;
}

void EarlyFlush::FlushWhenAsked()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        asked_.wait(lock, [this] { return pending_ || stopping_; });
        // A flush asked for is made even when Finish came meanwhile, so
        // that Finish reports on every one.
        if (!pending_)
            return;
        pending_ = false;
        lock.unlock();
        // The file's times can wait for its own flush.
        const int failed = ::fdatasync(descriptor_) != 0 ? errno : 0;
        lock.lock();
        if (failed && !error_)
            error_ = failed;
    }
}
