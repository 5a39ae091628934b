// vardelin-directx-reader FILE: reads a DirectX .x file with Assimp and writes
// the answer (the first mesh, or why the file cannot be read) to standard
// output in the form of DirectXGeometry.h.
//
// The import starts this program for every .x file, so that whatever Assimp
// does with a damaged or hostile file (a crash, an endless loop, a request
// for gigabytes) ends this process and not the user's session. The limits
// below bound what one file may cost.

#include <cstdint>
#include <cstdio>
#include <string>

#include "mesh/DirectXGeometry.h"
#include "platform/ProcessLimits.h"
#include "platform/StandardStreams.h"

#if defined(__SANITIZE_ADDRESS__)
#define VARDELIN_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VARDELIN_ADDRESS_SANITIZER 1
#endif
#endif

namespace {

constexpr std::uint64_t kCpuSeconds = 10;

}  // namespace

#ifdef VARDELIN_ADDRESS_SANITIZER
// The sanitizer's own allocator stands in for the address-space limit: one
// request beyond it ends the reader at once. Assimp's leftovers go with the
// process, so there is no leak check at exit.
extern "C" const char* __asan_default_options()
{
    return "max_allocation_size_mb=128:detect_leaks=0";
}
#endif

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: vardelin-directx-reader FILE\n");
        return 2;
    }
    LimitProcessorSeconds(kCpuSeconds);
    ForbidCoreFiles();
#ifndef VARDELIN_ADDRESS_SANITIZER
    // Assimp needs a few times a file's size (80 MB for an 18 MB text file); a
    // file that makes it ask for far more, which a few hundred bytes stating a
    // huge count can do, is refused at the failed allocation instead of costing
    // seconds of filling memory. (The address sanitizer reserves terabytes of
    // address space up front, so there this limit would refuse everything.)
    constexpr std::uint64_t kAddressSpace = std::uint64_t{512} << 20;
    LimitAddressSpace(kAddressSpace);
#endif

    DirectXGeometry geometry;
    std::string reason;
    const bool read = ReadDirectXGeometry(argv[1], geometry, reason);
    const bool written = WriteAllToStandardOutput(EncodeDirectXAnswer(read ? &geometry : nullptr, reason));
    // What Assimp still holds goes with the process; nothing else is left
    // to do at exit.
    std::fflush(stderr);
    EndProcessNow(written ? 0 : 1);
}
