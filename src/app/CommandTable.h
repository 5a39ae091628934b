#pragma once
// The frame's command map as data: every menu item, accelerator and tool-bar
// button with its handler and update handler. The window shell builds its
// menus, accelerators, tool bar and status tips from this table alone.

#include <string>
#include <utility>
#include <vector>

class CMainFrame;

struct CommandState {
    CommandState() = default;
    CommandState(bool on, bool mark, std::string named = {}) : enabled(on), checked(mark), text(std::move(named)) {}

    bool enabled = false;
    bool checked = false;
    std::string text;  // the menu text when it names what the command will do; empty: the table's
};

// Who carries a command out.
enum class CommandOwner {
    Frame,  // a CMainFrame handler (none: shown disabled)
    Shell,  // the window shell itself: Exit, tool bar and status bar toggles, recent files
};

struct CommandInfo {
    int id;
    const char* menu;     // top-level menu ("&File"); nullptr for keys and buttons outside the menus
    const char* submenu;  // "&Export..." or nullptr
    const char* text;     // menu text with its "&" mnemonic
    std::vector<std::string> keys;  // "Ctrl+N", "Shift+Del", "Tab", ...
    const char* prompt;   // status-line text, then "\n" and the tool tip
    CommandOwner owner;
    void (CMainFrame::*handler)();
    CommandState (CMainFrame::*update)() const;  // nullptr: enabled exactly when there is a handler
};

// In menu order; commands outside the menus (Print, next and previous pane)
// come last.
const std::vector<CommandInfo>& CommandTable();
const CommandInfo* FindCommand(int id);
// The name of the undo step a command that changes the work makes ("Guess
// Bindings"); nullptr for commands that change only the view or the selection.
const char* UndoStepName(int id);
// Tool-bar buttons in order; 0 is a gap.
const std::vector<int>& ToolBarLayout();
