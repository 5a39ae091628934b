#pragma once
// The main window: menus, accelerators, tool bar and status bar built from
// the command table, the 3D view in the client area, and the window-system
// side of the frame (FrameHost): message boxes, questions, file and resource
// dialogs, the status line, the recent-file list and the window rectangle.

#include <QElapsedTimer>
#include <QMainWindow>
#include <QStringList>

#include <map>
#include <memory>
#include <vector>

#include "platform/FrameHost.h"
#include "platform/ProfileStore.h"

class AnimationPanel;
class CMainFrame;
class JoystickDevice;
class PosePlayback;
class QDockWidget;
class KeyboardDevice;
class MouseDevice;
class QAction;
class QLabel;
class QMenu;
class QSettings;
class QToolBar;
class StageView;

class MainWindow : public QMainWindow, public FrameHost {
    Q_OBJECT

public:
    static constexpr int kRecentFileCount = 4;

    // `settings` keeps the recent-file list; the profile everything else.
    MainWindow(ProfileStore& profile, QSettings& settings, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Reads the settings, builds the window's parts and creates the frame's
    // scene; false when the frame cannot be created.
    bool Create();
    // One idle step: the frame moves what the device moves and renders; the
    // tool bar and the lock-key panes follow now and then. False while there
    // is nothing to do (a command or a modal dialog is running).
    bool OnIdle();

    CMainFrame& Frame() { return *frame_; }
    StageView* View() const { return view_; }
    QToolBar* ToolBar() const { return toolBar_; }
    QLabel* MessagePane() const { return message_; }
    QLabel* LockPane(int index) const { return locks_[index]; }
    // The action of a command id (the recent files: 57616 to 57619).
    QAction* Action(int id) const;
    QAction* RecentFilePlaceholder() const { return recentPlaceholder_; }
    const QStringList& RecentFiles() const { return recent_; }
    // Enabled states and check marks from the frame's update handlers.
    void RefreshCommandStates();
    void RunCommand(int id);

    // The Animation panel and the pose file it plays (when it first shows, "mocap.spz"
    // from the start-up directory, the file the export uses).
    AnimationPanel* Animation() const { return animation_; }
    QDockWidget* AnimationDock() const { return animationDock_; }
    PosePlayback& Playback() { return *playback_; }
    // Plays this pose file from now on; false (the reason on the status line
    // and in the panel) when it cannot be read.
    // `quiet`: a file that cannot be read only says so in the panel.
    bool OpenPlaybackFile(const std::string& path, bool quiet = false);
    // What a file dropped on the window does: a pose file is loaded as by
    // Load Pose, anything else is opened as a model.
    void OpenDroppedFile(const QString& path);

    // FrameHost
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

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void BuildCommands();
    void BuildStatusBar();
    void BuildAnimationPanel();
    void ChoosePlaybackFile();
    void ShowPlaybackFrame(int index);
    // File > View Flex Model...: asks for an .fm and opens a viewer on it.
    void ViewFlexModel();
    void ApplyWindowRect();
    void InstallDevices();
    void RefreshLockKeys();
    void UpdateRecentMenu();
    void StoreRecentFiles();
    void Destroy();
    std::optional<std::string> AskFile(const FileDialogRequest& request, bool save);

    ProfileStore& profile_;
    QSettings& settings_;
    std::unique_ptr<CMainFrame> frame_;
    StageView* view_ = nullptr;
    QToolBar* toolBar_ = nullptr;
    QLabel* message_ = nullptr;
    QElapsedTimer messagePainted_;  // since the message pane was last painted at once
    QLabel* locks_[3] = {};
    std::map<int, QAction*> actions_;
    QAction* recentPlaceholder_ = nullptr;
    QAction* recentEntries_[kRecentFileCount] = {};
    QStringList recent_;
    QDockWidget* animationDock_ = nullptr;
    AnimationPanel* animation_ = nullptr;
    std::unique_ptr<PosePlayback> playback_;
    KeyboardDevice* keyboard_ = nullptr;
    MouseDevice* mouse_ = nullptr;
    int commandDepth_ = 0;
    bool created_ = false;
    bool destroyed_ = false;
    QElapsedTimer sinceRefresh_;
};
