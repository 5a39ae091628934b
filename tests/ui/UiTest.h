#pragma once
// Shared pieces of the GUI tests: a registry of Qt Test classes (one program
// runs them all, or the one named on its command line), a started main window
// with an in-memory profile, and answering modal dialogs.

#include <QApplication>
#include <QDialog>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/CMainFrame.h"
#include "platform/MemoryProfileStore.h"
#include "ui/MainWindow.h"
#include "ui/StageView.h"

struct UiTestEntry {
    const char* name;
    std::function<std::unique_ptr<QObject>()> make;
};

std::vector<UiTestEntry>& UiTests();

template <typename T>
struct UiTestRegistration {
    explicit UiTestRegistration(const char* name)
    {
        UiTests().push_back({name, [] { return std::make_unique<T>(); }});
    }
};

// Runs `answer` on the next modal dialog as soon as it shows (within 5 s).
void WhenDialogShows(std::function<void(QDialog*)> answer);
// The text and caption of the next message box, which is then closed.
struct SeenMessage {
    QString caption;
    QString text;
    QString detail;  // a message box's detailed text
    int count = 0;
};
void CatchNextMessage(SeenMessage& seen);

// A main window as start-up makes it, with its profile in memory and its
// recent files in an INI file of its own, shown at a chosen size.
class UiSession {
public:
    explicit UiSession(QSize viewSize = QSize(640, 480));
    ~UiSession();

    MainWindow& Window() { return *window; }
    CMainFrame& Frame() { return window->Frame(); }
    StageView& View() { return *window->View(); }
    QString Status() const;
    // Lets the window lay out and draw.
    void Settle(int milliseconds = 50);
    // Idle steps for a while, as the application runs them.
    void RunIdle(int milliseconds);
    // Where a world point shows in the view, in the view's pixels.
    QPoint PixelOf(const Vec3d& world) const;
    // The centre pixel of joint j, and whether the stage's pick finds that
    // joint nearest there.
    QPoint JointPixel(int j) const;
    bool JointIsNearestAt(int j, QPoint pixel) const;
    void Click(QPoint pixel, Qt::MouseButton button = Qt::LeftButton);

    MemoryProfileStore profile;
    QTemporaryDir settingsDir;
    std::unique_ptr<QSettings> settings;
    std::unique_ptr<MainWindow> window;
};

// Colour classes of what the view shows.
enum class Shade { Black, White, Blue, Red, Green, Other };
Shade ShadeOf(QRgb pixel);
Shade ShadeOf(const C3dColor& colour);
const char* ShadeName(Shade shade);
