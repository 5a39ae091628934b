#pragma once
// The window-system boundary of the main frame. Everything the frame would
// show in a window (message boxes, questions, file and resource dialogs, the
// status line, the recent-file list, view refreshes) goes through this
// interface, so every command runs the same under Qt, in tests and headless.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// An open or save file dialog: what the user is asked for.
struct FileDialogRequest {
    std::string defaultExtension;  // ".bnz", ".x", ...
    std::string initialName;       // usually empty
    std::string filter;            // "Label (*.ext)|*.ext|...||" as the frame builds it
    bool hideReadOnly = true;      // the read-only check box is not offered
};

// A dialog for files of one kind: its default extension and filter, the
// read-only box hidden.
inline FileDialogRequest FileDialogFor(std::string_view defaultExtension, std::string_view filter)
{
    return FileDialogRequest{std::string(defaultExtension), std::string(), std::string(filter), true};
}

// Choices of the "Control Device" dialog.
struct ControlDeviceChoice {
    int target = 0;  // 0 object, 1 camera
    int device = 0;  // 0 keyboard, 1 mouse, 2 joystick
};

struct WindowRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

using MeshNodeSwitches = std::array<int, 16>;

class FrameHost {
public:
    virtual ~FrameHost() = default;

    // Modal message box with an OK button.
    virtual void ShowMessage(const std::string& text) = 0;
    // The same with more on why, for whoever wants to look (a box's details);
    // a host without a place for it shows the text alone.
    virtual void ShowDetailedMessage(const std::string& text, const std::string& detail)
    {
        (void)detail;
        ShowMessage(text);
    }
    // Modal Yes/No question; true for Yes.
    virtual bool AskYesNo(const std::string& text) = 0;

    // File dialogs; no value when the user cancels.
    virtual std::optional<std::string> AskOpenFile(const FileDialogRequest& request) = 0;
    virtual std::optional<std::string> AskSaveFile(const FileDialogRequest& request) = 0;

    // Frame-name dialog: pick one of the names or type one (at most 15 characters).
    virtual std::optional<std::string> AskFrameName(const std::vector<std::string>& names) = 0;
    // Pose-name dialog (at most 15 characters).
    virtual std::optional<std::string> AskPoseName() = 0;
    // Group choice: a sorted list of the names; the chosen name.
    virtual std::optional<std::string> AskGroup(const std::vector<std::string>& names) = 0;
    // Group-name entry, starting empty.
    virtual std::optional<std::string> AskGroupName() = 0;
    virtual std::optional<ControlDeviceChoice> AskControlDevice(const ControlDeviceChoice& initial) = 0;
    virtual std::optional<MeshNodeSwitches> AskMeshNodes(const MeshNodeSwitches& initial) = 0;
    virtual void ShowAbout() = 0;

    // The status bar's message pane, repainted at once.
    virtual void SetStatusText(const std::string& text) = 0;
    virtual void RefreshView() = 0;

    virtual void AddRecentFile(const std::string& path) = 0;
    virtual void RemoveRecentFile(const std::string& path) = 0;

    // The frame window's rectangle in screen coordinates.
    virtual WindowRect CurrentWindowRect() = 0;
};

enum class FileDialogKind { Open, Save };

// The given path, or, when it is empty, the file the user picks after
// `status` is shown; nothing when the user cancels.
inline std::optional<std::string> PathOrAsk(FrameHost& host, const std::string& path, FileDialogKind kind,
                                            const std::string& status, const FileDialogRequest& request)
{
    if (!path.empty())
        return path;
    host.SetStatusText(status);
    return kind == FileDialogKind::Open ? host.AskOpenFile(request) : host.AskSaveFile(request);
}
