#pragma once
// Runs fn(i) for i in [0, count) on up to two threads (the machines this runs
// on have two cores). Each index is handled exactly once; fn must only write
// what belongs to its own index.

#include <algorithm>
#include <thread>

template <typename Fn>
void ParallelFor(int count, Fn fn, int minimumPerThread = 64)
{
    const unsigned cores = std::max(1u, std::min(2u, std::thread::hardware_concurrency()));
    if (cores < 2 || count < 2 * minimumPerThread) {
        for (int i = 0; i < count; ++i)
            fn(i);
        return;
    }
    const int half = count / 2;
    std::thread second([&] {
        for (int i = half; i < count; ++i)
            fn(i);
    });
    for (int i = 0; i < half; ++i)
        fn(i);
    second.join();
}
