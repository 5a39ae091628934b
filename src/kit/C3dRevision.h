#pragma once
// Revision numbers of shapes and textures, drawn from one counter for the
// whole process: a number is never given twice, so a shape built where an
// old one stood cannot be taken for it, and the counter's value changes with
// every change to any shape or texture (the view redraws on that).

#include <atomic>
#include <cstdint>

inline std::atomic<std::uint64_t> kitRevisionCounter{0};

// A revision number no shape or texture has had before.
inline std::uint64_t NextKitRevision()
{
    return ++kitRevisionCounter;
}

// The last revision number given.
inline std::uint64_t LatestKitRevision()
{
    return kitRevisionCounter.load();
}
