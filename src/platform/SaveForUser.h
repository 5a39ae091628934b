#pragma once
// Saving a user's file from a command: the file is replaced safely and a
// failure is told to the user in the system's words.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/FrameHost.h"

// Replaces `path` with `bytes` (never leaving it half written). When that
// fails the user sees "Can't open '<path>'." if the target may not be
// replaced or no new file could take its place, or "Can't write <what> data
// to '<path>'." if writing it failed; the system's reason follows on the
// status line (and so in the log). The answer is false then.
bool SaveForUser(FrameHost& host, const std::string& path, const std::vector<std::uint8_t>& bytes,
                 std::string_view what);
