/*
 * Wraps one FrameHost in another: dialogs, questions, view refreshes and recent-file calls go
 * straight to the inner host and their answers come back unchanged, while status texts go to a
 * callback instead. Code that takes a FrameHost can therefore be given this one without knowing
 * the difference.
 */
#pragma once
// A FrameHost that passes everything on to another host but sends status
// texts through a callback: the frame hands it to the file and import code, so
// their prompts reach the log as well as the status bar.

#include <functional>

#include "platform/FrameHost.h"

class LoggingHost : public FrameHost {
public:
    LoggingHost(FrameHost& inner, std::function<void(const std::string&)> status)
        : inner_(inner), status_(std::move(status))
    {
    }

    void ShowMessage(const std::string& text) override { inner_.ShowMessage(text); }
    void ShowDetailedMessage(const std::string& text, const std::string& detail) override
    {
        inner_.ShowDetailedMessage(text, detail);
    }
    bool AskYesNo(const std::string& text) override { return inner_.AskYesNo(text); }
    std::optional<std::string> AskOpenFile(const FileDialogRequest& r) override { return inner_.AskOpenFile(r); }
    std::optional<std::string> AskSaveFile(const FileDialogRequest& r) override { return inner_.AskSaveFile(r); }
    std::optional<std::string> AskFrameName(const std::vector<std::string>& names) override
    {
        return inner_.AskFrameName(names);
    }
    std::optional<std::string> AskPoseName() override { return inner_.AskPoseName(); }
    std::optional<std::string> AskGroup(const std::vector<std::string>& names) override
    {
        return inner_.AskGroup(names);
    }
    std::optional<std::string> AskGroupName() override { return inner_.AskGroupName(); }
    std::optional<ControlDeviceChoice> AskControlDevice(const ControlDeviceChoice& initial) override
    {
        return inner_.AskControlDevice(initial);
    }
    std::optional<MeshNodeSwitches> AskMeshNodes(const MeshNodeSwitches& initial) override
    {
        return inner_.AskMeshNodes(initial);
    }
    void ShowAbout() override { inner_.ShowAbout(); }
    // The inner host's own SetStatusText is not called here, so a text reaches the status bar only
    // if the callback puts it there. The callback must not be empty, since calling an empty
    // std::function throws.
    void SetStatusText(const std::string& text) override { status_(text); }
    void RefreshView() override { inner_.RefreshView(); }
    void AddRecentFile(const std::string& path) override { inner_.AddRecentFile(path); }
    void RemoveRecentFile(const std::string& path) override { inner_.RemoveRecentFile(path); }
    WindowRect CurrentWindowRect() override { return inner_.CurrentWindowRect(); }

private:
    // Held by reference and not owned, so the inner host has to outlive this object.
    FrameHost& inner_;
    std::function<void(const std::string&)> status_;
};
