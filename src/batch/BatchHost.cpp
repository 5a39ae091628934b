/*
 * Answers a command's dialogs with values set beforehand and writes its status lines to the
 * console. The caller starts a step with BeginStep, sets its answers and runs the command, whose
 * requests for files, names or mesh nodes either use up a stored answer or go through NotAnswered,
 * which records the gap, and are cancelled. SetStatusText sorts each status line into a frame
 * count, a replaceable line or a plain one. These paths share the two open-line flags, so whatever
 * prints a full line calls EndLine first.
 */
#include "batch/BatchHost.h"

#include <algorithm>
#include <utility>

namespace {

constexpr const char* kFramePrefix = "Processing frame '";
constexpr int kBarWidth = 30;
// Transient lines are cut so that they never wrap on an 80-column terminal.
constexpr std::size_t kTransientWidth = 79;

std::string JoinNames(const std::vector<std::string>& names)
{
    std::string text;
    for (std::size_t i = 0; i < names.size() && i < 12; ++i)
        text += (i ? ", " : "") + names[i];
    if (names.size() > 12)
        text += ", ...";
    return text;
}

}  // namespace

BatchHost::BatchHost(std::FILE* out, std::FILE* err, bool terminal) : out_(out), err_(err), terminal_(terminal) {}

void BatchHost::BeginStep(const std::string& option)
{
    // Only the one-shot answers are cleared. yes_, messageShown_ and unanswered_ carry over, so a
    // problem in an early step can still be read after the last one.
    option_ = option;
    openFile_.reset();
    saveFile_.reset();
    frameName_.reset();
    poseName_.reset();
    meshNodes_.reset();
}

void BatchHost::ExpectFrames(int total)
{
    framesExpected_ = total;
    framesDone_ = 0;
}

void BatchHost::EndLine(bool keepTransient)
{
    if (transientOpen_) {
        // The escape goes back to the first column and clears the row, so the next text starts on
        // an empty line.
        std::fputs(keepTransient ? "\n" : "\r\033[K", out_);
        transientOpen_ = false;
    }
    if (barOpen_) {
        std::fputc('\n', out_);
        barOpen_ = false;
    }
    std::fflush(out_);
}

void BatchHost::Print(const std::string& line)
{
    EndLine();
    std::fprintf(out_, "%s\n", line.c_str());
    std::fflush(out_);
}

void BatchHost::Error(const std::string& text)
{
    // What was going on when it went wrong stays on the screen.
    EndLine(true);
    // EndLine has flushed out_ by now, so on a shared terminal the message lands after the status
    // text that led to it.
    std::fprintf(err_, "vardelin-batch: %s\n", text.c_str());
    std::fflush(err_);
}

void BatchHost::Transient(const std::string& text)
{
    EndLine();
    // A text of 80 characters keeps its first 76 and gets three dots, 79 in all.
    std::string shown = text.size() > kTransientWidth ? text.substr(0, kTransientWidth - 3) + "..." : text;
    std::fprintf(out_, "\r\033[K%s", shown.c_str());
    std::fflush(out_);
    transientOpen_ = true;
}

void BatchHost::FrameProgress(const std::string& text)
{
    ++framesDone_;
    if (!terminal_) {
        Print(text);
        return;
    }
    // SetStatusText has checked the prefix, so substr stays in range. Cutting at the last quote
    // keeps a quote that is part of the name.
    std::string name = text.substr(std::char_traits<char>::length(kFramePrefix));
    name = name.substr(0, name.rfind('\''));
    char line[160];
    if (framesExpected_ > 0) {
        // Taking the larger count keeps filled within 0 to 30 when more frames arrive than
        // expected: 41 of 40 gives a full bar and no negative length for the dashes. At 10 of 40
        // the bar has 7 marks.
        int total = std::max(framesExpected_, framesDone_);
        int filled = framesDone_ * kBarWidth / total;
        std::snprintf(line, sizeof line, "\r\033[KExporting [%s%s] %d/%d %s", std::string(filled, '#').c_str(),
                      std::string(kBarWidth - filled, '-').c_str(), framesDone_, total, name.c_str());
    } else {
        std::snprintf(line, sizeof line, "\r\033[KExporting frame %d %s", framesDone_, name.c_str());
    }
    // EndLine is not used here, since it would end an open bar with a line feed and every frame
    // would start a new row.
    if (transientOpen_) {
        std::fputs("\r\033[K", out_);
        transientOpen_ = false;
    }
    std::fputs(line, out_);
    std::fflush(out_);
    barOpen_ = true;
}

void BatchHost::SetStatusText(const std::string& text)
{
    // Some status texts carry their own line feed.
    std::string line = text;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    lastStatus_ = line;
    if (line.rfind(kFramePrefix, 0) == 0) {
        FrameProgress(line);
        return;
    }
    bool inProgress = line.size() >= 3 && line.compare(line.size() - 3, 3, "...") == 0;
    if (terminal_ && inProgress)
        Transient(line);
    else
        Print(line);
}

void BatchHost::ShowMessage(const std::string& text)
{
    messageShown_ = true;
    Error(text);
}

bool BatchHost::AskYesNo(const std::string& text)
{
    Print("question: " + text + " -> " + (yes_ ? "yes" : "no"));
    return yes_;
}

void BatchHost::NotAnswered(const std::string& what)
{
    unanswered_ = true;
    Error(option_ + ": the command asks for " + what);
}

std::optional<std::string> BatchHost::AskOpenFile(const FileDialogRequest& request)
{
    if (!openFile_) {
        NotAnswered("a file to open (" + request.defaultExtension + ")");
        return std::nullopt;
    }
    // The exchange empties the answer, so a second file request in the same step counts as
    // unanswered instead of reusing the path.
    return std::exchange(openFile_, std::nullopt);
}

std::optional<std::string> BatchHost::AskSaveFile(const FileDialogRequest& request)
{
    if (!saveFile_) {
        NotAnswered("a file to save (" + request.defaultExtension + ")");
        return std::nullopt;
    }
    return std::exchange(saveFile_, std::nullopt);
}

std::optional<std::string> BatchHost::AskFrameName(const std::vector<std::string>& names)
{
    if (!frameName_) {
        const char* how = option_ == "--open" ? "--frame NAME" : "--pose NAME";
        NotAnswered("a frame name; give one with " + std::string(how) + " (the file holds: " + JoinNames(names) +
                    ")");
        return std::nullopt;
    }
    return std::exchange(frameName_, std::nullopt);
}

std::optional<std::string> BatchHost::AskPoseName()
{
    if (!poseName_) {
        NotAnswered("a pose name; give one with --pose NAME");
        return std::nullopt;
    }
    return std::exchange(poseName_, std::nullopt);
}

std::optional<std::string> BatchHost::AskGroup(const std::vector<std::string>&)
{
    NotAnswered("a group, which no option answers");
    return std::nullopt;
}

std::optional<std::string> BatchHost::AskGroupName()
{
    NotAnswered("a group name, which no option answers");
    return std::nullopt;
}

std::optional<ControlDeviceChoice> BatchHost::AskControlDevice(const ControlDeviceChoice&)
{
    NotAnswered("a control device, which no option answers");
    return std::nullopt;
}

std::optional<MeshNodeSwitches> BatchHost::AskMeshNodes(const MeshNodeSwitches&)
{
    if (!meshNodes_) {
        NotAnswered("the mesh nodes; give them with --mesh-nodes HEXMASK");
        return std::nullopt;
    }
    return std::exchange(meshNodes_, std::nullopt);
}
