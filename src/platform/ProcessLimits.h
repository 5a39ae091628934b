#pragma once
// Limits a helper process sets on itself before it works on a file it cannot
// trust, so that whatever the file makes it do costs at most this much.

#include <cstdint>

// The processor time the process may use; past it the system ends it.
void LimitProcessorSeconds(std::uint64_t seconds);

// No core file when the process crashes.
void ForbidCoreFiles();

// The address space the process may reserve; an allocation beyond it fails.
void LimitAddressSpace(std::uint64_t bytes);

// Ends the process at once with `status`, without exit handlers or the
// destructors of what it still holds.
[[noreturn]] void EndProcessNow(int status);
