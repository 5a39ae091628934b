// Edit > Undo and Redo.

#include "app/CMainFrame.h"

namespace {

CommandState StepCommandState(const char* verb, const std::string& step, const char* key)
{
    // An empty name means that there is no step to take, so the command gets its default state.
    if (step.empty())
        return {};
    // A step named "Scale" gives "&Undo Scale", then a tab and the key.
    return {true, false, std::string(verb) + " " + step + "\t" + key};
}

}  // namespace

void CMainFrame::OnEditUndo()
{
    // The name is fetched first, because after Undo the next step is a different one.
    const std::string name = undo_->NextUndoName();
    if (undo_->Undo()) {
        LogLine("Undone: %s", name.c_str());
        host.RefreshView();
    }
}

void CMainFrame::OnEditRedo()
{
    // Read before Redo for the same reason.
    const std::string name = undo_->NextRedoName();
    if (undo_->Redo()) {
        LogLine("Redone: %s", name.c_str());
        host.RefreshView();
    }
}

CommandState CMainFrame::UpdateUndo() const
{
    return StepCommandState("&Undo", undo_->NextUndoName(), "Ctrl+Z");
}

CommandState CMainFrame::UpdateRedo() const
{
    return StepCommandState("&Redo", undo_->NextRedoName(), "Ctrl+Y");
}
