// The main window's Animation panel: it plays the poses of a pose file on the
// skeleton and the generated model through the frame's posing, as the export
// will pose them, and gives back the pose on show when it stops.

#include <QAction>
#include <QDockWidget>
#include <QFileInfo>

#include "app/CMainFrame.h"
#include "app/PosePlayback.h"
#include "flexmodel/PoseFile.h"
#include "ui/AnimationPanel.h"
#include "ui/MainWindow.h"
#include "ui/StageView.h"

void MainWindow::BuildAnimationPanel()
{
    playback_ = std::make_unique<PosePlayback>(frame_->model);
    animation_ = new AnimationPanel(this);
    animation_->SetSourceButtonText("Pose File...");
    animationDock_ = new QDockWidget("Animation", this);
    animationDock_->setObjectName("animationDock");
    animationDock_->setWidget(animation_);
    addDockWidget(Qt::RightDockWidgetArea, animationDock_);
    animationDock_->hide();
    connect(animationDock_, &QDockWidget::visibilityChanged, this, [this](bool visible) {
        // The export's pose file is read when the panel first shows, not at
        // start-up; one that was missing then is looked for again.
        if (visible && playback_->Path().empty())
            OpenPlaybackFile(frame_->StartupFilePath("mocap.spz"), /*quiet=*/true);
        RefreshCommandStates();
    });

    connect(animation_, &AnimationPanel::runStarted, this, [this] { playback_->Begin(); });
    connect(animation_, &AnimationPanel::frameChosen, this, &MainWindow::ShowPlaybackFrame);
    connect(animation_, &AnimationPanel::runEnded, this, [this] {
        playback_->End();
        if (view_)
            view_->update();
    });
    connect(animation_, &AnimationPanel::sourceRequested, this, &MainWindow::ChoosePlaybackFile);

    // The keys work while the panel shows.
    for (QAction* action : animation_->InstallKeys(this)) {
        connect(animationDock_, &QDockWidget::visibilityChanged, action, &QAction::setEnabled);
        action->setEnabled(false);
    }
}

bool MainWindow::OpenPlaybackFile(const std::string& path, bool quiet)
{
    std::string reason;
    if (!playback_->Open(path, &reason)) {
        const std::string line = "Can't play '" + path + "': " + reason;
        if (!quiet)
            SetStatusText(line);
        if (playback_->Path().empty())
            animation_->SetFrames({}, QString::fromStdString(line));
        return false;
    }
    QStringList names;
    for (const std::string& name : playback_->Names())
        names << QString::fromStdString(name);
    animation_->SetFrames(names, QFileInfo(QString::fromStdString(path)).fileName());
    animation_->setToolTip(QString::fromStdString(path));
    return true;
}

void MainWindow::ChoosePlaybackFile()
{
    std::optional<std::string> path = AskOpenFile(PoseFileDialogRequest());
    if (path)
        OpenPlaybackFile(*path);
}

void MainWindow::ShowPlaybackFrame(int index)
{
    if (!playback_->Show(index)) {
        SetStatusText("Pose " + std::to_string(index + 1) + " of '" + playback_->Path() + "' could not be read.");
        return;
    }
    const std::vector<std::string>& names = playback_->Names();
    SetStatusText("Pose '" + names[index] + "' (" + std::to_string(index + 1) + " of " +
                  std::to_string(names.size()) + ")");
    if (view_)
        view_->update();
}
