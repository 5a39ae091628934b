#pragma once
// The FrameHost of the headless pipeline. Dialogs are answered from the
// command line: before each step the runner hands the host the answers that
// step's options give, and Yes/No questions get the current --yes/--no.
// Status lines go to standard output, message boxes to standard error.
//
// On a terminal a status line of an operation in progress (one ending in
// "...") is overwritten by the next line, and the export's frames are drawn as
// a progress bar; otherwise every line is printed as it comes.

#include <cstdio>
#include <optional>
#include <string>

#include "platform/FrameHost.h"

class BatchHost : public FrameHost {
public:
    BatchHost(std::FILE* out, std::FILE* err, bool terminal);

    // A new step: the answers of the previous one are dropped. `option`
    // names the step in messages ("--load-pose").
    void BeginStep(const std::string& option);
    void AnswerOpenFile(const std::string& path) { openFile_ = path; }
    void AnswerSaveFile(const std::string& path) { saveFile_ = path; }
    void AnswerFrameName(const std::string& name) { frameName_ = name; }
    void AnswerPoseName(const std::string& name) { poseName_ = name; }
    void AnswerMeshNodes(const MeshNodeSwitches& switches) { meshNodes_ = switches; }
    void SetYesNo(bool yes) { yes_ = yes; }
    // The next export writes this many frames (0: not known).
    void ExpectFrames(int total);

    // A message box was shown since the run began.
    bool MessageShown() const { return messageShown_; }
    // A command asked for something no argument answered (it was cancelled).
    bool Unanswered() const { return unanswered_; }
    const std::string& LastStatus() const { return lastStatus_; }

    // Text of the pipeline itself (not a status line of the tool).
    void Print(const std::string& line);
    // An error of the pipeline itself, to standard error.
    void Error(const std::string& text);
    // Ends a line left open on the terminal: the progress bar stays, a
    // transient line is erased unless `keepTransient`.
    void EndLine(bool keepTransient = false);

    void ShowMessage(const std::string& text) override;
    bool AskYesNo(const std::string& text) override;
    std::optional<std::string> AskOpenFile(const FileDialogRequest& request) override;
    std::optional<std::string> AskSaveFile(const FileDialogRequest& request) override;
    std::optional<std::string> AskFrameName(const std::vector<std::string>& names) override;
    std::optional<std::string> AskPoseName() override;
    std::optional<std::string> AskGroup(const std::vector<std::string>& names) override;
    std::optional<std::string> AskGroupName() override;
    std::optional<ControlDeviceChoice> AskControlDevice(const ControlDeviceChoice& initial) override;
    std::optional<MeshNodeSwitches> AskMeshNodes(const MeshNodeSwitches& initial) override;
    void ShowAbout() override {}
    void SetStatusText(const std::string& text) override;
    void RefreshView() override {}
    void AddRecentFile(const std::string&) override {}
    void RemoveRecentFile(const std::string&) override {}
    WindowRect CurrentWindowRect() override { return {50, 50, 300, 350}; }

private:
    // Reports a dialog the arguments did not answer; the command sees Cancel.
    void NotAnswered(const std::string& what);
    // Writes a line on the terminal that the next line replaces.
    void Transient(const std::string& text);
    void FrameProgress(const std::string& text);

    std::FILE* out_;
    std::FILE* err_;
    bool terminal_;
    std::string option_;
    std::optional<std::string> openFile_;
    std::optional<std::string> saveFile_;
    std::optional<std::string> frameName_;
    std::optional<std::string> poseName_;
    std::optional<MeshNodeSwitches> meshNodes_;
    bool yes_ = false;
    bool messageShown_ = false;
    bool unanswered_ = false;
    std::string lastStatus_;
    // A terminal line is open: a transient line (erased by the next) or the
    // progress bar (kept, ended by the next).
    bool transientOpen_ = false;
    bool barOpen_ = false;
    int framesExpected_ = 0;
    int framesDone_ = 0;
};
