// The main window's construction, its commands (menus, accelerators, tool
// bar, status bar) and idle processing. The FrameHost side is in
// MainWindowHost.cpp.

#include "ui/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>

#include <algorithm>
#include <set>

#include "app/CMainFrame.h"
#include "app/CommandIds.h"
#include "app/PosePlayback.h"
#include "flexmodel/FlexExporter.h"
#include "ui/AnimationPanel.h"
#include "ui/Dialogs.h"
#include "ui/FlexViewerWindow.h"
#include "ui/InputDevices.h"
#include "ui/LockKeys.h"
#include "ui/StageView.h"

namespace {

// Menu items that open a new group of the menu.
const std::set<int> kSeparatorBefore = {
    ID_FILE_LOAD_POSE,        ID_FILE_EXPORT_FLEX,        ID_FILE_MRU_FILE1,        ID_APP_EXIT,
    ID_EDIT_CUT,              ID_EDIT_CONTROL_DEVICE,     ID_VIEW_DIVIDING_PLANE,   ID_VIEW_ROTATE,
    ID_SKELETON_ANGEL_WINGS,  ID_SKELETON_RIGID_BONES,    ID_SKELETON_GUESS_BINDINGS,
    ID_SKELETON_PREVIOUS_BONE, ID_SKELETON_HIPS_TO_ORIGIN, ID_MODEL_MAKE_POSEABLE,  ID_MODEL_ROTATE_X,
    ID_MODEL_FLIP_X,          ID_MODEL_INVERT_U,          ID_GROUP_ADD,             ID_GROUP_FLOOD_ADD,
};

// RefreshCommandStates and RefreshLockKeys run from OnIdle at most once in this many milliseconds,
// however often idle steps come: a step 99 ms after the last refresh skips them, one at 100 ms
// runs them.
constexpr int kIdleRefreshMs = 100;

// A plain fallback when no icon theme is installed: the command's initial.
QIcon LetterIcon(QChar letter)
{
    QPixmap pixmap(16, 16);
    // A new pixmap holds undefined pixels until it is filled.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(QApplication::palette().color(QPalette::ButtonText));
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(12);
    painter.setFont(font);
    // A one-pixel outline covers one pixel more than the width it is given, so 15 reaches pixels 0
    // to 15, the whole 16-pixel icon.
    painter.drawRect(0, 0, 15, 15);
    painter.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QString(letter));
    return QIcon(pixmap);
}

// The icon theme wins and the second argument is used when it has no such name. BuildCommands
// calls this for nearly every command; those not listed get a null icon, which leaves a tool bar
// button with its text.
QIcon ToolBarIcon(int id)
{
    QStyle* style = QApplication::style();
    switch (id) {
    case ID_FILE_NEW: return QIcon::fromTheme("document-new", style->standardIcon(QStyle::SP_FileIcon));
    case ID_FILE_OPEN: return QIcon::fromTheme("document-open", style->standardIcon(QStyle::SP_DialogOpenButton));
    case ID_FILE_SAVE: return QIcon::fromTheme("document-save", style->standardIcon(QStyle::SP_DialogSaveButton));
    case ID_EDIT_CUT: return QIcon::fromTheme("edit-cut", LetterIcon('X'));
    case ID_EDIT_COPY: return QIcon::fromTheme("edit-copy", LetterIcon('C'));
    case ID_EDIT_PASTE: return QIcon::fromTheme("edit-paste", LetterIcon('V'));
    case ID_FILE_PRINT: return QIcon::fromTheme("document-print", LetterIcon('P'));
    case ID_APP_ABOUT:
        return QIcon::fromTheme("help-about", style->standardIcon(QStyle::SP_MessageBoxInformation));
    default: return QIcon();
    }
}

bool IsRecentFile(int id)
{
    // Relies on the four ids being consecutive, as do BuildCommands, which makes them as
    // ID_FILE_MRU_FILE1 + k, and RunCommand, which subtracts again to get the list index.
    return id >= ID_FILE_MRU_FILE1 && id <= ID_FILE_MRU_FILE4;
}

// Commands that only change how things are looked at: a playing animation
// goes on through them. Every other command stops it first, so that it works
// on the pose that was on show before playing.
bool OnlyChangesTheView(int id)
{
    switch (id) {
    case ID_VIEW_FRAME_ALL:
    case ID_VIEW_SELECTION_BOX:
    case ID_VIEW_HIT_POINT:
    case ID_VIEW_ANIMATION:
    case ID_VIEW_TOOLBAR:
    case ID_VIEW_STATUS_BAR:
    case ID_FILE_VIEW_FLEX:
    case ID_APP_ABOUT:
        return true;
    default:
        // The camera commands are tested as a range, so an id placed between these two also leaves
        // a playing animation running.
        return id >= ID_CAMERA_FRONT && id <= ID_CAMERA_BOTTOM;
    }
}

// The first local file of a drag, or an empty string.
QString DraggedFile(const QMimeData* data)
{
    if (!data || !data->hasUrls())
        return QString();
    // Web addresses in the drag are passed over, and local files after the first are ignored.
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            return url.toLocalFile();
    return QString();
}

}  // namespace

MainWindow::MainWindow(ProfileStore& profile, QSettings& settings, QWidget* parent)
    : QMainWindow(parent), profile_(profile), settings_(settings)
{
    // The frame gets this window as its host before any part of it is built. That is why
    // SetStatusText, RefreshView and UpdateRecentMenu test their pointers for null.
    frame_ = std::make_unique<CMainFrame>(*this, profile_);
}

MainWindow::~MainWindow()
{
    // Does nothing when closeEvent has already done it, or when Create never finished.
    Destroy();
    // The view draws the frame's scene: it goes first.
    delete view_;
    view_ = nullptr;
    // Reset here rather than left to the member's own destruction, so that the frame goes while
    // the window is still a whole MainWindow and can answer as its host.
    frame_.reset();
}

bool MainWindow::Create()
{
    // Comes before ApplyWindowRect, which takes windowRect and windowRectStored from the frame.
    frame_->PreCreateWindow();
    setWindowTitle("Vardelin");
    setWindowIcon(ProgramIcon());
    ApplyWindowRect();

    // The order matters: UpdateRecentMenu below needs the entries made here, and the status lines
    // of the frame's OnCreate would be dropped without the message pane.
    BuildCommands();
    BuildStatusBar();
    setAcceptDrops(true);
    view_ = new StageView(*frame_, this);
    view_->setObjectName("stage");
    setCentralWidget(view_);
    connect(view_, &StageView::picked, this, &MainWindow::RefreshCommandStates);
    // Going through RunCommand gives a bone step from the view the same treatment as the menu
    // item: a playing animation stops first and the command states follow.
    connect(view_, &StageView::stepBone, this,
            [this](int step) { RunCommand(step > 0 ? ID_SKELETON_NEXT_BONE : ID_SKELETON_PREVIOUS_BONE); });
    // Queued, because ShowMessage runs an event loop of its own: the box opens after the view has
    // returned from the code that reported the failure.
    connect(view_, &StageView::renderFailed, this,
            [this](const QString& reason) { ShowMessage("The 3D view cannot be drawn: " + reason.toStdString()); },
            Qt::QueuedConnection);

    settings_.beginGroup("Recent File List");
    // Empty and repeated entries are dropped and the rest close up: with File1 = a, File2 empty,
    // File3 = a and File4 = b, the list becomes a, b.
    for (int k = 1; k <= kRecentFileCount; ++k) {
        QString path = settings_.value(QString("File%1").arg(k)).toString();
        if (!path.isEmpty() && !recent_.contains(path))
            recent_ << path;
    }
    // Must come before the "Panels/Animation" key is read, which would otherwise be looked up
    // inside this group.
    settings_.endGroup();
    UpdateRecentMenu();

    // On failure created_ stays false, so commands, idle steps and Destroy do nothing afterwards.
    if (frame_->OnCreate() != 0)
        return false;
    BuildAnimationPanel();
    // With nothing stored the panel starts hidden. Destroy writes the same key.
    animationDock_->setVisible(settings_.value("Panels/Animation", false).toBool());
    InstallDevices();
    // Each time step draws only what changed.
    frame_->stage.SetRenderHandler([this] {
        if (view_)
            view_->RenderIfChanged();
    });
    frame_->stage.SetSize(view_->width(), view_->height());
    // Set only now that every part exists: RunCommand, RefreshCommandStates, OnIdle and
    // OpenDroppedFile return at once before this and afterwards use the view, tool bar and panel.
    // RefreshCommandStates on the next line needs it too.
    created_ = true;
    RefreshCommandStates();
    view_->setFocus();
    return true;
}

void MainWindow::ApplyWindowRect()
{
    WindowRect rect = frame_->windowRect;
    // A stored size of zero or less would give a window that cannot be used, so each side is at
    // least 100.
    QSize size(std::max(rect.width, 100), std::max(rect.height, 100));
    // The screen test below probes the middle of the top edge, 8 pixels down, not the corner. A
    // window 800 wide at left -300 is probed at x = 100 and keeps its place, although its corner
    // is off the screen.
    QPoint topLeft(rect.left, rect.top);
    // A rectangle left on a screen that is no longer there comes back to the
    // default place.
    if (!QGuiApplication::screenAt(topLeft + QPoint(size.width() / 2, 8)))
        topLeft = QPoint(50, 50);
    // The first run's default size fits the screen; a stored one is kept.
    if (!frame_->windowRectStored) {
        const QScreen* screen = QGuiApplication::screenAt(topLeft);
        // The corner itself can lie outside all screens even when the probed point does not.
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        if (screen) {
            const QRect room = screen->availableGeometry();
            // Leaves 50 pixels free at the right and bottom. On a work area of 1920 x 1040 at 0,0
            // with the corner at 50,50 the limit is 1819 x 939, as right() and bottom() are the
            // last pixels, 1919 and 1039. Near the far edge the limit can turn negative, hence the
            // second minimum of 100.
            size = size.boundedTo(QSize(room.right() - topLeft.x() - 50, room.bottom() - topLeft.y() - 50))
                       .expandedTo(QSize(100, 100));
        }
    }
    // move places the window with its frame, resize sets the client area without it;
    // CurrentWindowRect measures the same way, so a stored rectangle comes back unchanged.
    move(topLeft);
    resize(size);
}

void MainWindow::InstallDevices()
{
    C3dController* controller = frame_->dragController.get();
    // Without a controller keyboard_ and mouse_ stay null and the view is given no devices.
    if (!controller)
        return;
    auto keyboard = std::make_unique<KeyboardDevice>();
    auto mouse = std::make_unique<MouseDevice>();
    // The plain pointers are taken before the moves below empty the unique_ptrs. The controller
    // owns the devices from then on, so these pointers are good only while it lives; Destroy
    // clears them.
    keyboard_ = keyboard.get();
    mouse_ = mouse.get();
    // Names another joystick device; unset or empty means /dev/input/js0.
    QByteArray joystick = qgetenv("VARDELIN_JOYSTICK");
    controller->SetDevice(C3dController::kKeyboard, std::move(keyboard));
    controller->SetDevice(C3dController::kMouse, std::move(mouse));
    controller->SetDevice(C3dController::kJoystick,
                          std::make_unique<JoystickDevice>(joystick.isEmpty() ? "/dev/input/js0" : joystick.toStdString()));
    controller->SelectDevice(frame_->controlDevice);
    view_->SetDevices(keyboard_, mouse_);
}

void MainWindow::BuildCommands()
{
    std::map<std::string, QMenu*> menus;
    std::map<std::string, QMenu*> submenus;
    // One pass over the table builds everything: a menu or submenu is made when a row first names
    // it, so the order of rows is the order on screen.
    for (const CommandInfo& command : CommandTable()) {
        QString prompt = QString::fromUtf8(command.prompt ? command.prompt : "");
        // A prompt holds the status line text, a line break and the tool tip: "Opens a file\nOpen"
        // gives "Opens a file" and "Open". Without a line break the tool tip is empty and the
        // status text stands in for it below.
        QString statusTip = prompt.section('\n', 0, 0);
        QString toolTip = prompt.section('\n', 1);

        QMenu* menu = nullptr;
        if (command.menu) {
            // A reference into the map: a new name gets a null slot, and the menu stored through
            // it is found again by later rows.
            QMenu*& top = menus[command.menu];
            if (!top) {
                top = menuBar()->addMenu(QString::fromUtf8(command.menu));
                connect(top, &QMenu::aboutToShow, this, &MainWindow::RefreshCommandStates);
            }
            menu = top;
            // The separator goes into the top menu, even when the command itself sits in a
            // submenu.
            if (kSeparatorBefore.count(command.id))
                top->addSeparator();
            if (command.submenu) {
                // The key includes the menu's name, so submenus of the same name under two menus
                // stay apart.
                QMenu*& sub = submenus[std::string(command.menu) + "|" + command.submenu];
                if (!sub) {
                    sub = top->addMenu(QString::fromUtf8(command.submenu));
                    connect(sub, &QMenu::aboutToShow, this, &MainWindow::RefreshCommandStates);
                }
                menu = sub;
            }
        }

        // This one row makes the placeholder and all the recent-file entries, and it must name a
        // menu, since menu is used unchecked. The placeholder is not put into actions_, so Action
        // and RefreshCommandStates do not reach it.
        if (command.id == ID_FILE_MRU_FILE1) {
            // The recent files take the placeholder's place while there are any.
            recentPlaceholder_ = menu->addAction(QString::fromUtf8(command.text));
            recentPlaceholder_->setEnabled(false);
            recentPlaceholder_->setStatusTip(statusTip);
            for (int k = 0; k < kRecentFileCount; ++k) {
                QAction* entry = menu->addAction(QString());
                entry->setStatusTip(statusTip);
                entry->setVisible(false);
                int id = ID_FILE_MRU_FILE1 + k;
                connect(entry, &QAction::triggered, this, [this, id] { RunCommand(id); });
                recentEntries_[k] = entry;
                actions_[id] = entry;
            }
            continue;
        }

        auto* action = new QAction(QString::fromUtf8(command.text), this);
        QList<QKeySequence> keys;
        // Portable text reads "Ctrl+O" the same way whatever the user's language is.
        for (const std::string& key : command.keys)
            keys << QKeySequence(QString::fromStdString(key), QKeySequence::PortableText);
        action->setShortcuts(keys);
        action->setStatusTip(statusTip);
        action->setToolTip(toolTip.isEmpty() ? statusTip : toolTip);
        action->setIcon(ToolBarIcon(command.id));
        action->setIconVisibleInMenu(false);
        int id = command.id;
        connect(action, &QAction::triggered, this, [this, id] { RunCommand(id); });
        if (menu)
            menu->addAction(action);
        else
            addAction(action);  // keys and buttons outside the menus
        actions_[id] = action;
    }

    toolBar_ = addToolBar("Toolbar");
    toolBar_->setObjectName("toolBar");
    toolBar_->setIconSize(QSize(16, 16));
    toolBar_->setAllowedAreas(Qt::AllToolBarAreas);
    // Runs after the loop above because it looks the actions up by id. A 0 in the layout is a
    // separator, and an id without an action is left out.
    for (int id : ToolBarLayout()) {
        if (id == 0)
            toolBar_->addSeparator();
        else if (QAction* action = Action(id))
            toolBar_->addAction(action);
    }
}

void MainWindow::BuildStatusBar()
{
    message_ = new QLabel(this);
    message_->setObjectName("message");
    // A long message is cut at the pane's edge rather than widening the window.
    message_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    message_->setMinimumWidth(1);
    statusBar()->addWidget(message_, 1);
    // The order is shared with the array in RefreshLockKeys and with LockPane's index.
    const char* names[3] = {"CAP", "NUM", "SCRL"};
    for (int k = 0; k < 3; ++k) {
        locks_[k] = new QLabel(this);
        locks_[k]->setObjectName(names[k]);
        locks_[k]->setAlignment(Qt::AlignCenter);
        locks_[k]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        // Sized for the full name because the text is blank while the lock is off; the panes would
        // otherwise change width with each key press.
        locks_[k]->setMinimumWidth(locks_[k]->fontMetrics().horizontalAdvance(QString(names[k])) + 12);
        statusBar()->addPermanentWidget(locks_[k]);
    }
}

QAction* MainWindow::Action(int id) const
{
    // find rather than [], which would insert a null entry for an unknown id. Callers get null for
    // such ids.
    auto it = actions_.find(id);
    return it == actions_.end() ? nullptr : it->second;
}

void MainWindow::RefreshCommandStates()
{
    if (!created_ || destroyed_)
        return;
    for (const CommandInfo& command : CommandTable()) {
        QAction* action = Action(command.id);
        // The recent files get their text and visibility from UpdateRecentMenu; the table's text
        // would overwrite the paths.
        if (!action || IsRecentFile(command.id))
            continue;
        CommandState state;
        if (command.owner == CommandOwner::Shell) {
            state.enabled = true;
            // isHidden tells whether the bar itself was hidden. isVisible would also be false
            // while the whole window is not on show, and the mark would be lost.
            if (command.id == ID_VIEW_TOOLBAR)
                state.checked = !toolBar_->isHidden();
            else if (command.id == ID_VIEW_ANIMATION)
                state.checked = animationDock_ && !animationDock_->isHidden();
            else if (command.id == ID_VIEW_STATUS_BAR)
                state.checked = !statusBar()->isHidden();
        } else {
            state = frame_->UpdateCommand(command.id);
        }
        action->setEnabled(state.enabled);
        // Undo and Redo name the step they take.
        const QString text = QString::fromStdString(state.text.empty() ? std::string(command.text) : state.text);
        if (action->text() != text)
            action->setText(text);
        // Only a checked item shows a mark.
        action->setCheckable(state.checked);
        // Follows setCheckable, since only a checkable action can show a mark. setChecked emits
        // toggled and not triggered, so refreshing a mark does not run the command.
        action->setChecked(state.checked);
    }
}

void MainWindow::RunCommand(int id)
{
    if (!created_ || destroyed_)
        return;
    const CommandInfo* command = FindCommand(id);
    // Stopped before the command is carried out, so that the command finds the pose from before
    // playing.
    if (animation_ && !OnlyChangesTheView(id))
        animation_->Stop();
    if (IsRecentFile(id)) {
        int k = id - ID_FILE_MRU_FILE1;
        // An entry past the end of the list does nothing. ID_FILE_MRU_FILE1 + 2 gives k = 2, the
        // third file, which needs a list of at least three.
        if (k < recent_.size()) {
            // While the depth is above zero, idle steps and dropped files are refused; a dialog
            // opened by the command runs the event loop and would let them in. A counter rather
            // than a flag, so that an inner command ending does not open the gate for the outer
            // one.
            ++commandDepth_;
            frame_->OpenDocumentFile(recent_[k].toStdString());
            --commandDepth_;
        }
    } else if (command && command->owner == CommandOwner::Shell) {
        // close leads to closeEvent and Destroy, so destroyed_ is set when this returns and the
        // check below leaves before the view is touched.
        if (id == ID_APP_EXIT)
            close();
        else if (id == ID_VIEW_TOOLBAR)
            toolBar_->setVisible(toolBar_->isHidden());
        else if (id == ID_VIEW_STATUS_BAR)
            statusBar()->setVisible(statusBar()->isHidden());
        else if (id == ID_VIEW_ANIMATION)
            animationDock_->setVisible(animationDock_->isHidden());
        else if (id == ID_FILE_VIEW_FLEX)
            ViewFlexModel();
    } else {
        // Ids that the table does not know also end up here and are left to the frame.
        ++commandDepth_;
        frame_->OnCommand(id);
        --commandDepth_;
    }
    if (destroyed_)
        return;
    // Qt flips the mark of a checkable action when it is clicked; this sets it back to what the
    // widgets and the frame say.
    RefreshCommandStates();
    view_->update();
}

bool MainWindow::OnIdle()
{
    // Nothing moves while a command (or one of its dialogs) is running.
    if (!created_ || destroyed_ || commandDepth_ > 0 || QApplication::activeModalWidget())
        return false;
    if (!isVisible() || isMinimized())
        return false;
    bool rendered = frame_->OnIdle();
    // The timer is invalid until the first pass, which therefore refreshes at once.
    if (!sinceRefresh_.isValid() || sinceRefresh_.elapsed() >= kIdleRefreshMs) {
        RefreshCommandStates();
        RefreshLockKeys();
        sinceRefresh_.restart();
    }
    return rendered;
}

void MainWindow::RefreshLockKeys()
{
    LockKeyStates states;
    // The result can be ignored: the states start as false, so a window system that does not tell
    // leaves the panes blank.
    ReadLockKeys(states);
    const bool on[3] = {states.caps, states.num, states.scroll};
    const char* names[3] = {"CAP", "NUM", "SCRL"};
    for (int k = 0; k < 3; ++k) {
        QString text = on[k] ? names[k] : "";
        if (locks_[k]->text() != text)
            locks_[k]->setText(text);
    }
}

void MainWindow::ViewFlexModel()
{
    // RunCommand does not raise the depth for shell commands, so it is done here to hold idle
    // steps and drops off while the file dialog is open. A cancelled dialog leaves path empty and
    // nothing more happens.
    ++commandDepth_;
    std::optional<std::string> path = AskOpenFile(FlexModelFileDialog());
    if (path) {
        QString reason;
        if (FlexViewerWindow* viewer = OpenFlexViewer(QString::fromStdString(*path), this, &reason)) {
            viewer->show();
            viewer->raise();
        } else {
            ShowMessage("Can't view '" + *path + "': " + reason.toStdString());
        }
    }
    --commandDepth_;
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    // A drag that is not accepted here brings no drop, so the pointer already shows that the
    // window takes no file while a command runs.
    if (!DraggedFile(event->mimeData()).isEmpty() && commandDepth_ == 0)
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event)
{
    const QString path = DraggedFile(event->mimeData());
    if (path.isEmpty())
        return;
    event->acceptProposedAction();
    OpenDroppedFile(path);
}

void MainWindow::OpenDroppedFile(const QString& path)
{
    // Tested again although dragEnterEvent did so, because a command may have started since then
    // and because this method is public.
    if (!created_ || destroyed_ || commandDepth_ > 0)
        return;
    animation_->Stop();
    ++commandDepth_;
    // Only what follows the last dot counts, in either case: "walk.SPZ" is loaded as a pose,
    // "walk.spz.bak" is opened as a model.
    if (QFileInfo(path).suffix().compare("spz", Qt::CaseInsensitive) == 0)
        frame_->LoadPose(path.toStdString());
    else
        frame_->OpenModel(path.toStdString());
    --commandDepth_;
    if (destroyed_)
        return;
    RefreshCommandStates();
    view_->update();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // Closing is not refused or questioned; the state is stored first, while the window still
    // stands.
    Destroy();
    event->accept();
}

void MainWindow::Destroy()
{
    // Both closeEvent and the destructor come here; the work is done once, and only after a
    // complete Create.
    if (!created_ || destroyed_)
        return;
    // The settings are written while the window still has its rectangle,
    // and the pose on show before playing is the one they keep.
    if (animation_)
        animation_->Stop();
    settings_.setValue("Panels/Animation", animationDock_ && !animationDock_->isHidden());
    // The handler draws through view_, so it is taken away before the parts it uses go.
    frame_->stage.SetRenderHandler(nullptr);
    // The keyboard and mouse devices go with the frame's controller; the view
    // loses its focus while the window closes and must not reach them then.
    if (view_)
        view_->SetDevices(nullptr, nullptr);
    keyboard_ = nullptr;
    mouse_ = nullptr;
    frame_->OnDestroy();
    // Set after OnDestroy, and final: from here on commands, idle steps and drops return at once,
    // including the rest of a RunCommand that led here.
    destroyed_ = true;
    // Writes the settings out now instead of leaving it to an event loop that may not run again.
    settings_.sync();
}
