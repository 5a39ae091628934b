/*
 * Makes one WriteFileReplacing call and sorts its status into two messages, since only CannotWrite
 * means that the new bytes themselves failed to go out.
 */
#include "platform/SaveForUser.h"

#include "platform/SafeFileWrite.h"

bool SaveForUser(FrameHost& host, const std::string& path, const std::vector<std::uint8_t>& bytes,
                 std::string_view what)
{
    std::string reason;
    switch (WriteFileReplacing(path, bytes, &reason)) {
    case FileWriteStatus::Ok:
        return true;
    case FileWriteStatus::Refused:
    case FileWriteStatus::CannotCreate:
    case FileWriteStatus::CannotReplace:
        host.ShowMessage("Can't open '" + path + "'.");
        break;
    case FileWriteStatus::CannotWrite:
        host.ShowMessage("Can't write " + std::string(what) + " data to '" + path + "'.");
        break;
    }
    // Only failures get here; `reason` comes from the failed call.
    host.SetStatusText(path + ": " + reason);
    return false;
}
