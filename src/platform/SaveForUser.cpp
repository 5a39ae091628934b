#include "platform/SaveForUser.h"

#include "platform/SafeFileWrite.h"

bool SaveForUser(FrameHost& host, const std::string& path, const std::vector<std::uint8_t>& bytes,
                 std::string_view what)
{
    switch (WriteFileReplacing(path, bytes)) {
    case FileWriteStatus::Ok:
        return true;
    case FileWriteStatus::CannotCreate:
    case FileWriteStatus::CannotReplace:
        host.ShowMessage("Can't open '" + path + "'.");
        return false;
    case FileWriteStatus::CannotWrite:
        host.ShowMessage("Can't write " + std::string(what) + " data to '" + path + "'.");
        return false;
    }
    return false;
}
