/*
 * Plays the user for a frame under test. Apart from AskMeshNodes, the asking methods first record
 * what was asked, or count the call, and then take the next answer, so a request is on record even
 * when no answer was queued. The other calls only update lists and counters that the test reads
 * afterwards.
 */
#include "ScriptedFrameHost.h"

#include <algorithm>

namespace {

// Takes the front answer off the queue. A queued nullopt and an empty queue look the same to the
// caller, so a test can script a Cancel between two real answers.
template <typename T>
std::optional<T> Take(std::deque<std::optional<T>>& queue)
{
    if (queue.empty())
        return std::nullopt;
    auto answer = queue.front();
    queue.pop_front();
    return answer;
}

}  // namespace

void ScriptedFrameHost::ShowMessage(const std::string& text)
{
    // Goes through the detailed form so that messages and messageDetails stay the same length and
    // match by index.
    ShowDetailedMessage(text, "");
}

void ScriptedFrameHost::ShowDetailedMessage(const std::string& text, const std::string& detail)
{
    messages.push_back(text);
    messageDetails.push_back(detail);
}

bool ScriptedFrameHost::AskYesNo(const std::string& text)
{
    questions.push_back(text);
    if (yesNoAnswers.empty())
        return false;
    bool answer = yesNoAnswers.front();
    yesNoAnswers.pop_front();
    return answer;
}

std::optional<std::string> ScriptedFrameHost::AskOpenFile(const FileDialogRequest& request)
{
    openFileRequests.push_back(request);
    return Take(openFileAnswers);
}

std::optional<std::string> ScriptedFrameHost::AskSaveFile(const FileDialogRequest& request)
{
    saveFileRequests.push_back(request);
    return Take(saveFileAnswers);
}

std::optional<std::string> ScriptedFrameHost::AskFrameName(const std::vector<std::string>& names)
{
    frameNameLists.push_back(names);
    return Take(frameNameAnswers);
}

std::optional<std::string> ScriptedFrameHost::AskPoseName()
{
    ++poseNameRequests;
    return Take(poseNameAnswers);
}

std::optional<std::string> ScriptedFrameHost::AskGroup(const std::vector<std::string>& names)
{
    groupLists.push_back(names);
    return Take(groupAnswers);
}

std::optional<std::string> ScriptedFrameHost::AskGroupName()
{
    ++groupNameRequests;
    return Take(groupNameAnswers);
}

std::optional<ControlDeviceChoice> ScriptedFrameHost::AskControlDevice(const ControlDeviceChoice& initial)
{
    controlDeviceShown.push_back(initial);
    return Take(controlDeviceAnswers);
}

std::optional<MeshNodeSwitches> ScriptedFrameHost::AskMeshNodes(const MeshNodeSwitches&)
{
    return Take(meshNodeAnswers);
}

void ScriptedFrameHost::ShowAbout()
{
    ++aboutShown;
}

void ScriptedFrameHost::SetStatusText(const std::string& text)
{
    statusLines.push_back(text);
}

void ScriptedFrameHost::RefreshView()
{
    ++refreshCount;
}

// Keeps the list free of duplicates and at most four long: with a, b, c, d, adding c gives c, a,
// b, d, and adding e to the first list gives e, a, b, c.
void ScriptedFrameHost::AddRecentFile(const std::string& path)
{
    RemoveRecentFile(path);
    recentFiles.insert(recentFiles.begin(), path);
    if (recentFiles.size() > 4)
        recentFiles.resize(4);
}

void ScriptedFrameHost::RemoveRecentFile(const std::string& path)
{
    // Does nothing when the path is not listed.
    recentFiles.erase(std::remove(recentFiles.begin(), recentFiles.end(), path), recentFiles.end());
}

WindowRect ScriptedFrameHost::CurrentWindowRect()
{
    return windowRect;
}

std::string ScriptedFrameHost::LastStatus() const
{
    return statusLines.empty() ? std::string() : statusLines.back();
}
