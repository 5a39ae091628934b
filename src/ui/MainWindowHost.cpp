// The main window as the frame's window system: message boxes, questions,
// file and resource dialogs, the status line and the recent-file list.

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QSettings>

#include "ui/Dialogs.h"
#include "ui/FileFilter.h"
#include "ui/MainWindow.h"
#include "ui/StageView.h"

namespace {

const QString kTitle = "Vardelin";

}  // namespace

void MainWindow::ShowMessage(const std::string& text)
{
    // An empty detail leaves the box without its details button.
    ShowDetailedMessage(text, "");
}

void MainWindow::ShowDetailedMessage(const std::string& text, const std::string& detail)
{
    QMessageBox box(QMessageBox::Warning, kTitle, QString::fromStdString(text), QMessageBox::Ok, this);
    if (!detail.empty())
        box.setDetailedText(QString::fromStdString(detail));
    // exec blocks the caller but keeps events running. OnIdle sees the modal box and stands still
    // until it is closed.
    box.exec();
}

bool MainWindow::AskYesNo(const std::string& text)
{
    QMessageBox box(QMessageBox::Question, kTitle, QString::fromStdString(text), QMessageBox::Yes | QMessageBox::No,
                    this);
    // Enter answers Yes. Escape or closing the box counts as No, so the result is true only for a
    // real Yes.
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}

std::optional<std::string> MainWindow::AskFile(const FileDialogRequest& request, bool save)
{
    QFileDialog dialog(this, save ? "Save As" : "Open", QDir::currentPath());
    // Qt's own dialog everywhere: the same one on every desktop, and paths
    // can be typed into it.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Saving accepts a name that does not exist yet; opening insists on an existing file.
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // Saving a pose adds it to an existing pose file, so choosing an existing
    // file is not an overwrite: no question here.
    if (save)
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    QString filter = ToQtFilter(request.filter);
    if (!filter.isEmpty())
        dialog.setNameFilter(filter);
    // Completes a name typed without an extension: with the suffix "spz", "walk" becomes
    // "walk.spz".
    dialog.setDefaultSuffix(ToQtSuffix(request.defaultExtension));
    if (!request.initialName.empty())
        dialog.selectFile(QString::fromStdString(request.initialName));
    // Cancelling gives nullopt, which callers must tell apart from a path; the other Ask methods
    // below report a cancelled dialog the same way.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().first().toStdString();
}

std::optional<std::string> MainWindow::AskOpenFile(const FileDialogRequest& request)
{
    return AskFile(request, false);
}

std::optional<std::string> MainWindow::AskSaveFile(const FileDialogRequest& request)
{
    // The path may name an existing file, and the user has not been asked about it.
    return AskFile(request, true);
}

std::optional<std::string> MainWindow::AskFrameName(const std::vector<std::string>& names)
{
    FrameNameDialog dialog(names, this);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.Text();
}

std::optional<std::string> MainWindow::AskPoseName()
{
    NameDialog dialog("Enter a name for this pose (15 chars max)", kNameLimit, this);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.Text();
}

std::optional<std::string> MainWindow::AskGroup(const std::vector<std::string>& names)
{
    GroupChoiceDialog dialog(names, this);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.Chosen();
}

std::optional<std::string> MainWindow::AskGroupName()
{
    NameDialog dialog("Enter new name for this group:", 0, this);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.Text();
}

std::optional<ControlDeviceChoice> MainWindow::AskControlDevice(const ControlDeviceChoice& initial)
{
    // The dialog starts from the caller's values, which stay as they are: a changed choice comes
    // back only through the result.
    ControlDeviceDialog dialog(initial, this);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.Choice();
}

std::optional<MeshNodeSwitches> MainWindow::AskMeshNodes(const MeshNodeSwitches& initial)
{
    MeshNodesDialog dialog(initial, this);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.Switches();
}

void MainWindow::ShowAbout()
{
    AboutDialog dialog(this);
    dialog.exec();
}

void MainWindow::SetStatusText(const std::string& text)
{
    // There is no pane until BuildStatusBar has run; a text sent earlier is dropped.
    if (!message_)
        return;
    message_->setText(QString::fromStdString(text));
    // Painted now, so that progress shows while a long command keeps the
    // event loop busy; a command sending thousands of lines (Guess Bindings,
    // Make Poseable) has them painted at most every 20 ms, and the event loop
    // paints the last one.
    if (message_->isVisible() && (!messagePainted_.isValid() || messagePainted_.elapsed() >= 20)) {
        // repaint paints before it returns, where update would wait for the event loop.
        message_->repaint();
        // Restarted only after a paint, so the 20 ms count from the last painted line: of lines
        // sent at 0, 5, 19 and 21 ms, those at 0 and 21 are painted here.
        messagePainted_.start();
    }
}

void MainWindow::RefreshView()
{
    // update only asks for a paint, so several calls in a row are merged into one.
    if (view_)
        view_->update();
}

void MainWindow::AddRecentFile(const std::string& path)
{
    // Made absolute so that a file opened by a relative and by a full path is one entry.
    QString absolute = QFileInfo(QString::fromStdString(path)).absoluteFilePath();
    // Taken out before it is put in front, so a known file moves up instead of appearing twice: a,
    // b, c, d becomes c, a, b, d after c is opened, and adding e then drops d.
    recent_.removeAll(absolute);
    recent_.prepend(absolute);
    while (recent_.size() > kRecentFileCount)
        recent_.removeLast();
    UpdateRecentMenu();
    StoreRecentFiles();
}

void MainWindow::RemoveRecentFile(const std::string& path)
{
    QString given = QString::fromStdString(path);
    // Both spellings are removed, because Create takes entries from the settings as they are
    // written there, absolute or not.
    recent_.removeAll(given);
    recent_.removeAll(QFileInfo(given).absoluteFilePath());
    UpdateRecentMenu();
    StoreRecentFiles();
}

void MainWindow::UpdateRecentMenu()
{
    // The placeholder and the entries are made together in BuildCommands, so this one test covers
    // the entries as well.
    if (!recentPlaceholder_)
        return;
    recentPlaceholder_->setVisible(recent_.isEmpty());
    QFontMetrics metrics(font());
    for (int k = 0; k < kRecentFileCount; ++k) {
        QAction* entry = recentEntries_[k];
        if (k >= recent_.size()) {
            entry->setVisible(false);
            continue;
        }
        // Cut in the middle to 360 pixels, which keeps the start of the path and the file name
        // readable.
        QString shown = metrics.elidedText(QDir::toNativeSeparators(recent_[k]), Qt::ElideMiddle, 360);
        // A single & would mark a shortcut letter and vanish from the menu. Doubling it after the
        // cut keeps a pair from being split.
        shown.replace("&", "&&");
        // The digits 1 to 4 become the shortcut keys. The path is filled in last, so a "%1" in a
        // file name is not taken for a place to fill.
        entry->setText(QString("&%1 %2").arg(k + 1).arg(shown));
        entry->setToolTip(recent_[k]);
        entry->setVisible(true);
        // Done here because RefreshCommandStates passes over the recent files.
        entry->setEnabled(true);
    }
}

void MainWindow::StoreRecentFiles()
{
    settings_.beginGroup("Recent File List");
    for (int k = 0; k < kRecentFileCount; ++k) {
        QString key = QString("File%1").arg(k + 1);
        if (k < recent_.size())
            settings_.setValue(key, recent_[k]);
        else
            settings_.remove(key);
    }
    settings_.endGroup();
}

WindowRect MainWindow::CurrentWindowRect()
{
    // The rectangle the window returns to, also when it is maximised.
    QRect client = (isMaximized() || isMinimized() || isFullScreen()) ? normalGeometry() : geometry();
    QPoint corner = (isMaximized() || isMinimized() || isFullScreen()) ? client.topLeft() : pos();
    // The corner and the client size are what ApplyWindowRect hands to move and resize.
    return WindowRect{corner.x(), corner.y(), client.width(), client.height()};
}
