/*
 * Sets resource limits on the calling process and ends it without cleanup.
 */
#include "platform/ProcessLimits.h"

#include <sys/resource.h>
#include <unistd.h>

namespace {

void Limit(int resource, std::uint64_t value)
{
    // Lowering the hard limit along with the soft one keeps an unprivileged process from raising
    // it again.
    const rlimit limit{static_cast<rlim_t>(value), static_cast<rlim_t>(value)};
    ::setrlimit(resource, &limit);
}

}  // namespace

void LimitProcessorSeconds(std::uint64_t seconds)
{
    Limit(RLIMIT_CPU, seconds);
}

void ForbidCoreFiles()
{
    Limit(RLIMIT_CORE, 0);
}

void LimitAddressSpace(std::uint64_t bytes)
{
    Limit(RLIMIT_AS, bytes);
}

void EndProcessNow(int status)
{
    ::_exit(status);
}
