#pragma once
// Saving a user's file from a command: the file is replaced safely and a
// failure is told to the user in the system's words.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/FrameHost.h"

// Replaces `path` with `bytes` (never leaving it half written). When that
// fails the user sees "Can't open '<path>'." if no new file could take the
// target's place, or "Can't write <what> data to '<path>'." if writing it
// failed, and the answer is false.
bool SaveForUser(FrameHost& host, const std::string& path, const std::vector<std::uint8_t>& bytes,
                 std::string_view what);
