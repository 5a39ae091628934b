/*
 * Hands files to one detached thread that closes them in the order they were queued. Both public
 * functions wrap their argument in a small record and pass it to a single shared queue, whose
 * mutex also guards the flags telling whether the thread was tried and runs. The caller gives up
 * ownership and learns nothing of a failed close.
 */
#include "platform/BackgroundClose.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace {

// One file to close: a stream or a bare descriptor.
struct Closing {
    std::FILE* file = nullptr;
    int descriptor = -1;

    void Close() const
    {
        if (file)
            std::fclose(file);
        else if (descriptor >= 0)
            ::close(descriptor);
    }
};

class Closer {
public:
    // Never destroyed: its thread may still be closing a file while the
    // program's statics are torn down at exit.
    static Closer& Get()
    {
        static Closer* closer = new Closer;
        return *closer;
    }

    void Add(const Closing& closing)
    {
        {
            std::lock_guard lock(mutex_);
            if (!started_) {
                // Set before the attempt, so a failed start is not retried and later files are
                // closed by their callers.
                started_ = true;
                try {
                    std::thread([this] { CloseWhatComes(); }).detach();
                    running_ = true;
                } catch (const std::system_error&) {
                }
            }
            if (running_) {
                queue_.push_back(closing);
                added_.notify_one();
                return;
            }
        }
        // Reached only without a thread, and after the lock is released, so one slow close does
        // not hold up other callers.
        closing.Close();
    }

private:
    void CloseWhatComes()
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            added_.wait(lock, [this] { return !queue_.empty(); });
            const Closing next = queue_.front();
            queue_.pop_front();
            // Closing may block, so it happens unlocked and Add can keep queueing meanwhile.
            lock.unlock();
            next.Close();
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable added_;
    std::deque<Closing> queue_;
    bool started_ = false;
    bool running_ = false;
};

}  // namespace

void CloseInBackground(int descriptor)
{
    if (descriptor >= 0)
        Closer::Get().Add({nullptr, descriptor});
}

void CloseInBackground(std::FILE* file)
{
    if (file)
        Closer::Get().Add({file, -1});
}
