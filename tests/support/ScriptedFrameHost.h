#pragma once
// A FrameHost for tests: every answer comes from a queue the test fills
// beforehand, and everything the frame shows is recorded for assertions.
// An empty queue answers like a user pressing Cancel (or No).

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/FrameHost.h"

class ScriptedFrameHost : public FrameHost {
public:
    // Answers, consumed in order.
    std::deque<bool> yesNoAnswers;
    std::deque<std::optional<std::string>> openFileAnswers;
    std::deque<std::optional<std::string>> saveFileAnswers;
    std::deque<std::optional<std::string>> frameNameAnswers;
    std::deque<std::optional<std::string>> poseNameAnswers;
    std::deque<std::optional<std::string>> groupAnswers;
    std::deque<std::optional<std::string>> groupNameAnswers;
    std::deque<std::optional<ControlDeviceChoice>> controlDeviceAnswers;
    std::vector<ControlDeviceChoice> controlDeviceShown;  // what each dialog showed
    std::deque<std::optional<MeshNodeSwitches>> meshNodeAnswers;
    WindowRect windowRect{50, 50, 300, 350};

    // What the frame showed or asked.
    std::vector<std::string> messages;
    std::vector<std::string> messageDetails;  // beside each message ("" for none)
    std::vector<std::string> questions;
    std::vector<FileDialogRequest> openFileRequests;
    std::vector<FileDialogRequest> saveFileRequests;
    std::vector<std::vector<std::string>> frameNameLists;
    std::vector<std::vector<std::string>> groupLists;
    std::vector<std::string> statusLines;
    std::vector<std::string> recentFiles;  // current list, most recent first
    int poseNameRequests = 0;
    int groupNameRequests = 0;
    int aboutShown = 0;
    int refreshCount = 0;

    void ShowMessage(const std::string& text) override;
    void ShowDetailedMessage(const std::string& text, const std::string& detail) override;
    bool AskYesNo(const std::string& text) override;
    std::optional<std::string> AskOpenFile(const FileDialogRequest& request) override;
    std::optional<std::string> AskSaveFile(const FileDialogRequest& request) override;
    std::optional<std::string> AskFrameName(const std::vector<std::string>& names) override;
    std::optional<std::string> AskPoseName() override;
    std::optional<std::string> AskGroup(const std::vector<std::string>& names) override;
    std::optional<std::string> AskGroupName() override;
    std::optional<ControlDeviceChoice> AskControlDevice(const ControlDeviceChoice& initial) override;
    std::optional<MeshNodeSwitches> AskMeshNodes(const MeshNodeSwitches& initial) override;
    void ShowAbout() override;
    void SetStatusText(const std::string& text) override;
    void RefreshView() override;
    void AddRecentFile(const std::string& path) override;
    void RemoveRecentFile(const std::string& path) override;
    WindowRect CurrentWindowRect() override;

    // The last status line, or "" when none was shown.
    std::string LastStatus() const;
};
