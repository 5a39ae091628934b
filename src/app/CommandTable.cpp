/*
 * Holds the frame's commands as one static table and routes command ids through it. BuildTable
 * makes the rows once, CommandTable keeps them, and FindCommand turns an id into a row.
 * CMainFrame::OnCommand looks up the row, asks UpdateCommand whether the command may run now,
 * opens an undo step if UndoStepName has a name for the id, and then calls the row's member
 * function. UpdateCommand reads the same row to answer whether an item is enabled or checked, so
 * what is shown and what can be run follow one rule. The ids tie the table, the undo names and the
 * tool-bar layout together, so a new command may need an entry in each.
 */
#include "app/CommandTable.h"

#include <optional>
#include <utility>

#include "app/CMainFrame.h"
#include "app/CommandIds.h"
#include "app/UndoRecorder.h"

namespace {

using F = CMainFrame;
// Rows marked with this owner run through CMainFrame::OnCommand when they have a handler. Without
// a handler and an update function, UpdateCommand reports them disabled.
constexpr CommandOwner kFrame = CommandOwner::Frame;
// Rows marked with this owner carry no handler and no update function. UpdateCommand reports them
// enabled, yet OnCommand returns without doing anything for them, so the shell has to act on these
// ids itself.
constexpr CommandOwner kShell = CommandOwner::Shell;

// Fills the vector row by row from plain literals. The handlers are taken here as pointers to
// members from outside the class, so every CMainFrame function named in a row must be accessible
// to a free function; making one private stops this from compiling.
std::vector<CommandInfo> BuildTable()
{
    // Each row is filled by position: id, menu, submenu, text, keys, prompt, owner, handler,
    // update. Menu, submenu and text are all C strings, so swapping two of them still compiles and
    // only shows up in the menus. The prompt is cut at its newline: "Import a model file\nOpen"
    // gives the status line "Import a model file" and the tool tip "Open". Commands in a submenu
    // repeat both names, as the three "&Export..." rows do. Keep ids unique, because a lookup
    // stops at the first row that matches, and keep the rows in the order the menus should have.
    return {
        // File
        {ID_FILE_NEW, "&File", nullptr, "&New", {"Ctrl+N"}, "Start afresh with no model\nNew", kFrame, &F::OnFileNew, nullptr},
        {ID_FILE_OPEN, "&File", nullptr, "&Open...", {"Ctrl+O"}, "Import a model file\nOpen", kFrame, &F::OnFileOpen, nullptr},
        {ID_FILE_SAVE, "&File", nullptr, "&Save", {"Ctrl+S"}, "Save\nSave", kFrame, nullptr, nullptr},
        {ID_FILE_SAVE_AS, "&File", nullptr, "Save &As...", {}, "Save under a new name\nSave As", kFrame, nullptr, nullptr},
        {ID_FILE_LOAD_POSE, "&File", nullptr, "Load &Pose...", {}, "Load a skeletal pose\nLoad Pose", kFrame, &F::OnLoadPose, nullptr},
        {ID_FILE_SAVE_POSE, "&File", nullptr, "Sa&ve Pose...", {}, "Save the current skeletal pose\nSave Pose", kFrame, &F::OnSavePose, nullptr},
        {ID_FILE_LOAD_BONES, "&File", nullptr, "Load Bones...", {}, "Load bone lengths from a file\nLoad Bones", kFrame, &F::OnLoadBones, nullptr},
        {ID_FILE_SAVE_BONES, "&File", nullptr, "Save Bones...", {}, "Save the current bone lengths\nSave Bones", kFrame, &F::OnSaveBones, nullptr},
        {ID_FILE_LOAD_BINDINGS, "&File", nullptr, "Load Bindings...", {}, "Load the bindings of triangles to bones\nLoad Bindings", kFrame, &F::OnLoadBindings, nullptr},
        {ID_FILE_SAVE_BINDINGS, "&File", nullptr, "Save Bindings...", {}, "Save the bindings of triangles to bones\nSave Bindings", kFrame, &F::OnSaveBindings, nullptr},
        {ID_FILE_EXPORT_FLEX, "&File", "&Export...", "&Flex Model", {}, "Export animated flex model\nFlex Model", kFrame, &F::OnExportFlex, nullptr},
        {ID_FILE_EXPORT_QUICK_FLEX, "&File", "&Export...", "&Quick Flex Model", {}, "Export animated flex model (32 frames only)\nQuick Flex Model", kFrame, &F::OnExportQuickFlex, nullptr},
        {ID_FILE_EXPORT_FLEX_FROM, "&File", "&Export...", "Flex Model F&rom...", {}, "Export animated flex model, specifying motion capture file.\nFlex Model From...", kFrame, &F::OnExportFlexFrom, nullptr},
        {ID_FILE_VIEW_FLEX, "&File", nullptr, "View Flex &Model...", {}, "Open an exported flex model in a viewer of its own\nView Flex Model", kShell, nullptr, nullptr},
        {ID_FILE_MRU_FILE1, "&File", nullptr, "Recent File", {}, "Open this model file\nRecent File", kShell, nullptr, nullptr},
        {ID_APP_EXIT, "&File", nullptr, "E&xit", {}, "Quit the application\nExit", kShell, nullptr, nullptr},
        // Edit
        {ID_EDIT_UNDO, "&Edit", nullptr, "&Undo", {"Ctrl+Z", "Alt+Backspace"}, "Undo the last action\nUndo", kFrame, &F::OnEditUndo, &F::UpdateUndo},
        {ID_EDIT_REDO, "&Edit", nullptr, "&Redo", {"Ctrl+Y", "Ctrl+Shift+Z"}, "Do again what was undone\nRedo", kFrame, &F::OnEditRedo, &F::UpdateRedo},
        {ID_EDIT_CUT, "&Edit", nullptr, "Cu&t", {"Ctrl+X", "Shift+Del"}, "Remove the selected model\nCut", kFrame, &F::OnEditCut, nullptr},
        {ID_EDIT_COPY, "&Edit", nullptr, "&Copy", {"Ctrl+C", "Ctrl+Ins"}, "Copy the selection\nCopy", kFrame, nullptr, nullptr},
        {ID_EDIT_PASTE, "&Edit", nullptr, "&Paste", {"Ctrl+V", "Shift+Ins"}, "Insert what was copied\nPaste", kFrame, nullptr, nullptr},
        {ID_EDIT_CONTROL_DEVICE, "&Edit", nullptr, "Control Device...", {}, "Choose what the input device moves and which device it is\nControl Device", kFrame, &F::OnControlDevice, &F::UpdateControlDevice},
        {ID_EDIT_INPUT_DEVICE_SETUP, "&Edit", nullptr, "Input Device Setup...", {}, "Configure the current input device\nInput Device Setup", kFrame, &F::OnInputDeviceSetup, nullptr},
        // View
        {ID_VIEW_TOOLBAR, "&View", nullptr, "&Toolbar", {}, "Show or hide the tool bar\nToggle Toolbar", kShell, nullptr, nullptr},
        {ID_VIEW_STATUS_BAR, "&View", nullptr, "&Status Bar", {}, "Show or hide the status bar\nToggle Status Bar", kShell, nullptr, nullptr},
        {ID_VIEW_ANIMATION, "&View", nullptr, "&Animation", {}, "Show or hide the animation panel\nAnimation", kShell, nullptr, nullptr},
        {ID_VIEW_DIVIDING_PLANE, "&View", nullptr, "&Dividing Plane", {}, "Show or hide the dividing plane\nDividing Plane", kFrame, &F::OnViewDividingPlane, &F::UpdateDividingPlane},
        {ID_VIEW_GENERATED_MODEL, "&View", nullptr, "&Generated Model", {}, "View posed model instead of current mesh\nGenerated Model", kFrame, &F::OnViewGeneratedModel, &F::UpdateGeneratedModelView},
        {ID_VIEW_SELECTION_BOX, "&View", nullptr, "Selection &Box", {}, "Show a box around the selection\nSelection Box", kFrame, &F::OnViewSelectionBox, &F::UpdateSelectionBox},
        {ID_VIEW_HIT_POINT, "&View", nullptr, "&Hit Point", {}, "Mark the picked point of the selection\nHit Point", kFrame, &F::OnViewHitPoint, &F::UpdateHitPoint},
        {ID_VIEW_BONE_BINDINGS, "&View", nullptr, "&Bone Bindings", {}, "Show the triangles bound to the selected bone\nBone Bindings", kFrame, &F::OnViewBoneBindings, &F::UpdateBoneBindings},
        {ID_VIEW_FRAME_ALL, "&View", nullptr, "&Frame All", {"Home"}, "Fit the model and the skeleton in the view\nFrame All", kFrame, &F::OnFrameAll, nullptr},
        {ID_VIEW_ROTATE, "&View", nullptr, "Rotate", {}, "Rotate the view\nRotate", kFrame, nullptr, nullptr},
        {ID_VIEW_RESET, "&View", nullptr, "Reset", {}, "Reset the view\nReset", kFrame, nullptr, nullptr},
        // Skeleton
        {ID_SKELETON_MESH_NODES, "&Skeleton", nullptr, "Mesh &Nodes...", {}, "Choose the active mesh nodes\nMesh Nodes", kFrame, &F::OnMeshNodes, nullptr},
        {ID_SKELETON_ANGEL_WINGS, "&Skeleton", nullptr, "&Angel Wings", {}, "Angel wings\nAngel Wings", kFrame, nullptr, nullptr},
        {ID_SKELETON_DEMON_WINGS, "&Skeleton", nullptr, "Demon &Wings", {}, "Demon wings\nDemon Wings", kFrame, nullptr, nullptr},
        {ID_SKELETON_INSECT_WINGS, "&Skeleton", nullptr, "&Insect Wings", {}, "Insect wings\nInsect Wings", kFrame, nullptr, nullptr},
        {ID_SKELETON_RIGID_BONES, "&Skeleton", nullptr, "&Rigid Bones", {}, "Keep bone lengths while joints are dragged\nRigid Bones", kFrame, &F::OnRigidBones, &F::UpdateRigidBones},
        {ID_SKELETON_NORMALIZE_POSES, "&Skeleton", nullptr, "Normalize &Poses", {}, "Keep bone lengths when poses are loaded\nNormalize Poses", kFrame, &F::OnNormalizePoses, &F::UpdateNormalizePoses},
        {ID_SKELETON_GUESS_BINDINGS, "&Skeleton", nullptr, "&Guess Bindings", {}, "Bind the selected triangles to the bones they lie around\nGuess Bindings", kFrame, &F::OnGuessBindings, nullptr},
        {ID_SKELETON_BIND_TO_BONE, "&Skeleton", nullptr, "&Bind to Bone", {}, "Bind the selected triangles to the selected bone\nBind to Bone", kFrame, &F::OnBindToBone, nullptr},
        {ID_SKELETON_UNBIND_BONE, "&Skeleton", nullptr, "&Unbind Bone", {}, "Remove the bindings of the selected bone\nUnbind Bone", kFrame, &F::OnUnbindBone, nullptr},
        {ID_SKELETON_UNBIND_ALL, "&Skeleton", nullptr, "Unbind &All Bones", {}, "Remove the bindings of every bone\nUnbind All Bones", kFrame, &F::OnUnbindAllBones, nullptr},
        {ID_SKELETON_PREVIOUS_BONE, "&Skeleton", nullptr, "&Previous Bone", {"Shift+Tab"}, "Select the previous bone\nPrevious Bone", kFrame, &F::OnPreviousBone, nullptr},
        {ID_SKELETON_NEXT_BONE, "&Skeleton", nullptr, "&Next Bone", {"Tab"}, "Select the next bone\nNext Bone", kFrame, &F::OnNextBone, nullptr},
        {ID_SKELETON_HIPS_TO_ORIGIN, "&Skeleton", nullptr, "Hips To &Origin", {}, "Move the skeleton so that its hips are at the origin\nHips To Origin", kFrame, &F::OnHipsToOrigin, nullptr},
        {ID_SKELETON_RESTORE_DEFAULTS, "&Skeleton", nullptr, "Restore &Defaults", {}, "Restore the default bone lengths and the start pose\nRestore Defaults", kFrame, &F::OnRestoreDefaults, nullptr},
        {ID_SKELETON_FIT_TO_MODEL, "&Skeleton", nullptr, "&Fit To Model", {}, "Place every joint inside the imported model, turning it upright first if it needs it\nFit To Model", kFrame, &F::OnFitSkeleton, &F::UpdateModelPresent},
        {ID_SKELETON_BIND_REMAINING, "&Skeleton", nullptr, "Bind R&emaining", {}, "Bind every selected triangle no bone claimed to the bone beside it\nBind Remaining", kFrame, &F::OnBindRemaining, &F::UpdateModelPresent},
        {ID_SKELETON_BIND_TO_FITTED, "&Skeleton", nullptr, "Bind To Fi&tted Skeleton", {}, "Bind every triangle to the bone of the body part it belongs to\nBind To Fitted Skeleton", kFrame, &F::OnBindToFittedSkeleton, &F::UpdateModelPresent},
        // Model
        {ID_MODEL_SOLID, "&Model", nullptr, "&Solid (selectable)", {}, "Draw the model solid and pickable, or as a wireframe\nSolid", kFrame, &F::OnModelSolid, &F::UpdateSolid},
        {ID_MODEL_LIVE_UPDATE, "&Model", nullptr, "&Live Update", {}, "Live update\nLive Update", kFrame, &F::OnLiveUpdate, &F::UpdateLiveUpdate},
        {ID_MODEL_LOCK_POSITION, "&Model", nullptr, "&Lock Position", {}, "Move only joints and bones with the input device\nLock Position", kFrame, &F::OnLockPosition, &F::UpdateLockPosition},
        {ID_MODEL_MAKE_POSEABLE, "&Model", nullptr, "&Make Poseable", {}, "Commit mesh assigned to bones to make body parts\nMake Poseable", kFrame, &F::OnMakePoseable, nullptr},
        {ID_MODEL_ROTATE_X, "&Model", nullptr, "Rotate &X", {}, "Rotate model 90 degrees around X axis\nRotate X", kFrame, &F::OnRotateX, nullptr},
        {ID_MODEL_ROTATE_Y, "&Model", nullptr, "Rotate &Y", {}, "Rotate model 90 degrees around Y axis\nRoate Y", kFrame, &F::OnRotateY, nullptr},
        {ID_MODEL_ROTATE_Z, "&Model", nullptr, "Rotate &Z", {}, "Rotate model 90 degrees around Z axis\nRotate Z", kFrame, &F::OnRotateZ, nullptr},
        {ID_MODEL_FLIP_X, "&Model", nullptr, "Flip X", {}, "Negate all model X coordinates\nFlip X", kFrame, &F::OnFlipX, nullptr},
        {ID_MODEL_FLIP_Y, "&Model", nullptr, "Flip Y", {}, "Negate all model Y coordinates\nFlip Y", kFrame, &F::OnFlipY, nullptr},
        {ID_MODEL_FLIP_Z, "&Model", nullptr, "Flip Z", {}, "Negate all model Z coordinates\nFlip Z", kFrame, &F::OnFlipZ, nullptr},
        {ID_MODEL_INVERT_U, "&Model", nullptr, "Invert &U-Axis", {}, "Reverse texture coordinates right to left\nFlip Texture U-Axis", kFrame, &F::OnInvertU, &F::UpdateInvertU},
        {ID_MODEL_INVERT_V, "&Model", nullptr, "Invert &V-Axis", {}, "Reverse texture coordinates top to bottom\nFlip Texture V-Axis", kFrame, &F::OnInvertV, &F::UpdateInvertV},
        // Group
        {ID_GROUP_NEW, "&Group", nullptr, "&New", {}, "Clear the triangle selection\nNew Group", kFrame, &F::OnGroupNew, nullptr},
        {ID_GROUP_SAVE, "&Group", nullptr, "&Save...", {}, "Save the triangle selection as a named group\nSave Group", kFrame, &F::OnGroupSave, nullptr},
        {ID_GROUP_RENAME, "&Group", nullptr, "&Rename...", {}, "Rename a group\nRename Group", kFrame, &F::OnGroupRename, nullptr},
        {ID_GROUP_DELETE, "&Group", nullptr, "&Delete...", {}, "Delete a group\nDelete Group", kFrame, &F::OnGroupDelete, nullptr},
        {ID_GROUP_ADD, "&Group", nullptr, "&Add...", {}, "Add a group to the triangle selection\nAdd Group", kFrame, &F::OnGroupAdd, nullptr},
        {ID_GROUP_SUBTRACT, "&Group", nullptr, "Sub&tract...", {}, "Remove a group from the triangle selection\nSubtract Group", kFrame, &F::OnGroupSubtract, nullptr},
        {ID_GROUP_SPLIT, "&Group", nullptr, "S&plit...", {}, "Split the triangle selection by the dividing plane\nSplit Group", kFrame, &F::OnGroupSplit, nullptr},
        {ID_GROUP_FLOOD_ADD, "&Group", nullptr, "&Flood Add Triangles", {}, "Add the piece around the picked triangle to the selection\nFlood Add", kFrame, &F::OnGroupFloodAdd, nullptr},
        {ID_GROUP_FLOOD_SUBTRACT, "&Group", nullptr, "Fl&ood Subtract Triangles", {}, "Remove the piece around the picked triangle from the selection\nFlood Subtract", kFrame, &F::OnGroupFloodSubtract, nullptr},
        // Camera
        {ID_CAMERA_FRONT, "&Camera", nullptr, "&Front View", {}, "View from the front\nFront View", kFrame, &F::OnCameraFront, nullptr},
        {ID_CAMERA_REAR, "&Camera", nullptr, "&Rear View", {}, "View from behind\nRear View", kFrame, &F::OnCameraRear, nullptr},
        {ID_CAMERA_LEFT, "&Camera", nullptr, "&Left View", {}, "View from the left\nLeft View", kFrame, &F::OnCameraLeft, nullptr},
        {ID_CAMERA_RIGHT, "&Camera", nullptr, "Ri&ght View", {}, "View from the right\nRight View", kFrame, &F::OnCameraRight, nullptr},
        {ID_CAMERA_TOP, "&Camera", nullptr, "&Top View", {}, "View from above\nTop View", kFrame, &F::OnCameraTop, nullptr},
        {ID_CAMERA_BOTTOM, "&Camera", nullptr, "&Bottom View", {}, "View from below\nBottom View", kFrame, &F::OnCameraBottom, nullptr},
        // Help
        {ID_APP_ABOUT, "&Help", nullptr, "&About Vardelin...", {}, "Show the program's version\nAbout", kFrame, &F::OnAbout, nullptr},
        // Outside the menus.
        {ID_FILE_PRINT, nullptr, nullptr, "Print", {}, "Print\nPrint", kFrame, nullptr, nullptr},
        {ID_NEXT_PANE, nullptr, nullptr, "Next Pane", {"F6"}, "Next pane\nNext Pane", kFrame, nullptr, nullptr},
        {ID_PREV_PANE, nullptr, nullptr, "Previous Pane", {"Shift+F6"}, "Previous pane\nPrevious Pane", kFrame, nullptr, nullptr},
    };
}

}  // namespace

// Hands out a reference to the one shared table, which is constant after it is built. Callers may
// therefore keep pointers to its rows, as FindCommand's callers do.
const std::vector<CommandInfo>& CommandTable()
{
    // A local static is built on the first call, and the language guarantees that this happens
    // once even if several threads arrive together. It also lets static initialisers in other
    // source files call this function without depending on the order in which those files are
    // initialised.
    static const std::vector<CommandInfo> table = BuildTable();
    return table;
}

// Searches the table from the top and returns a pointer into it, not a copy. The pointer stays
// good because the vector is never changed after it is built, and the caller must not delete it.
const CommandInfo* FindCommand(int id)
{
    // The loop variable has to be a reference. With a copy, the address returned below would point
    // at a local that is gone once the function returns.
    for (const CommandInfo& command : CommandTable())
        if (command.id == id)
            return &command;
    // An id without a row is an ordinary outcome, so callers must test for null before they use
    // the result; OnCommand and UpdateCommand both do.
    return nullptr;
}

// Looks the id up in a list of its own, apart from the command table. Being listed here is what
// makes OnCommand wrap a handler in a WorkStep, so a new command that should be undoable as one
// step needs an entry here as well as its row in the table. Undo and Redo are not listed, so
// running them opens no step of its own.
const char* UndoStepName(int id)
{
    // The names are written out separately and need not equal the tool tips: ID_GROUP_FLOOD_ADD is
    // "Flood Add Triangles" here but has the tip "Flood Add" in its row. They are string literals,
    // so the returned pointer stays valid after the call.
    static const std::pair<int, const char*> names[] = {
        {ID_FILE_NEW, "New"},
        {ID_FILE_OPEN, "Open"},
        {ID_FILE_LOAD_POSE, "Load Pose"},
        {ID_FILE_LOAD_BONES, "Load Bones"},
        {ID_FILE_LOAD_BINDINGS, "Load Bindings"},
        {ID_EDIT_CUT, "Cut"},
        {ID_SKELETON_MESH_NODES, "Mesh Nodes"},
        {ID_SKELETON_NORMALIZE_POSES, "Normalize Poses"},
        {ID_SKELETON_GUESS_BINDINGS, "Guess Bindings"},
        {ID_SKELETON_BIND_TO_BONE, "Bind to Bone"},
        {ID_SKELETON_UNBIND_BONE, "Unbind Bone"},
        {ID_SKELETON_UNBIND_ALL, "Unbind All Bones"},
        {ID_SKELETON_HIPS_TO_ORIGIN, "Hips To Origin"},
        {ID_SKELETON_RESTORE_DEFAULTS, "Restore Defaults"},
        {ID_SKELETON_FIT_TO_MODEL, "Fit To Model"},
        {ID_SKELETON_BIND_REMAINING, "Bind Remaining"},
        {ID_SKELETON_BIND_TO_FITTED, "Bind To Fitted Skeleton"},
        {ID_MODEL_MAKE_POSEABLE, "Make Poseable"},
        {ID_MODEL_ROTATE_X, "Rotate X"},
        {ID_MODEL_ROTATE_Y, "Rotate Y"},
        {ID_MODEL_ROTATE_Z, "Rotate Z"},
        {ID_MODEL_FLIP_X, "Flip X"},
        {ID_MODEL_FLIP_Y, "Flip Y"},
        {ID_MODEL_FLIP_Z, "Flip Z"},
        {ID_GROUP_NEW, "New Group"},
        {ID_GROUP_SAVE, "Save Group"},
        {ID_GROUP_RENAME, "Rename Group"},
        {ID_GROUP_DELETE, "Delete Group"},
        {ID_GROUP_ADD, "Add Group"},
        {ID_GROUP_SUBTRACT, "Subtract Group"},
        {ID_GROUP_SPLIT, "Split Group"},
        {ID_GROUP_FLOOD_ADD, "Flood Add Triangles"},
        {ID_GROUP_FLOOD_SUBTRACT, "Flood Subtract Triangles"},
    };
    // Compares the ids in turn and stops at the first match. ID_MODEL_FLIP_X gives "Flip X", while
    // ID_VIEW_FRAME_ALL matches nothing and runs off the end of the list.
    for (const auto& [command, name] : names)
        if (command == id)
            return name;
    // OnCommand takes null to mean that the handler runs without an undo step. It does not mean
    // that the command is unknown or disabled.
    return nullptr;
}

// Returns ids only; a button's prompt, owner and handlers come from the table row with the same
// id. ID_FILE_PRINT has its row among the commands outside the menus for that reason, since no
// menu item carries it.
const std::vector<int>& ToolBarLayout()
{
    // The two zeros split the eight buttons into groups of three, three and two: New, Open and
    // Save, then Cut, Copy and Paste, then Print and About. Because zero marks a gap, a command
    // whose id was 0 could not be placed on the tool bar.
    static const std::vector<int> layout = {ID_FILE_NEW,   ID_FILE_OPEN, ID_FILE_SAVE,  0, ID_EDIT_CUT,
                                            ID_EDIT_COPY,  ID_EDIT_PASTE, 0,            ID_FILE_PRINT,
                                            ID_APP_ABOUT};
    return layout;
}

// Runs a frame command by id. The checks come first, then the undo step is opened, then the
// handler is called; the step must already exist when the handler starts to change the work.
void CMainFrame::OnCommand(int id)
{
    const CommandInfo* command = FindCommand(id);
    // The order of the tests matters, since the row must be known before its handler is read. The
    // state is asked for again at the moment of running, so a command reached by a key or a button
    // is refused under the same conditions that grey out its menu item. Shell commands stop at the
    // handler test, although UpdateCommand calls them enabled.
    if (!command || !command->handler || !UpdateCommand(id).enabled)
        return;
    // A command that changes the work runs as one undo step.
    std::optional<WorkStep> step;
    // The step is held in an optional declared outside this condition, so it outlives the if
    // statement and is destroyed only when OnCommand returns, after the handler has finished.
    // Declared inside the if, it would end before the handler ran. It is built from *undo_, so
    // undo_ must point to a recorder by the time a listed command is run.
    if (const char* name = UndoStepName(id))
        step.emplace(*undo_, name);
    (this->*(command->handler))();
}

// Works out the state in a fixed order: unknown id, shell command, the row's own update function,
// and last the default that depends on the handler. It is const and so are the update functions in
// the table, which lets it be called whenever a state is needed.
CommandState CMainFrame::UpdateCommand(int id) const
{
    const CommandInfo* command = FindCommand(id);
    // An empty CommandState is disabled and unchecked with no text of its own, so an unknown id
    // also fails the enabled test in OnCommand.
    if (!command)
        return {};
    // This must come before the handler test at the end. Shell rows have a null handler, so
    // ID_APP_EXIT would otherwise come out disabled.
    if (command->owner == CommandOwner::Shell)
        return {true, false};
    // A row's update function has the last word on enabled, checked and text, and its answer is
    // passed on unchanged.
    if (command->update)
        return (this->*(command->update))();
    // ID_FILE_NEW has a handler and gives {true, false}; ID_FILE_SAVE has neither handler nor
    // update function and gives {false, false}. Giving a row a handler is therefore enough to
    // enable it.
    return {command->handler != nullptr, false};
}
