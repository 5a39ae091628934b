/*
 * Works on the descriptors beneath stdio, so text still buffered in stdout is not pushed out
 * first.
 */
#include "platform/StandardStreams.h"

#include <unistd.h>

bool IsTerminal(std::FILE* stream)
{
    return stream != nullptr && ::isatty(::fileno(stream)) != 0;
}

bool WriteAllToStandardOutput(const std::vector<std::uint8_t>& bytes)
{
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(STDOUT_FILENO, bytes.data() + written, bytes.size() - written);
        // Zero counts as failure, or the loop might never advance.
        if (n <= 0)
            return false;
        written += static_cast<std::size_t>(n);
    }
    return true;
}
