/*
 * Drives a real main window from test code and reads back what it shows. A session builds the
 * window over its own profile and settings, and the tests then alternate input with spells of
 * event processing, since clicks and redraws take effect only as events run. World points are
 * projected to view pixels for clicking and picking, and colours are reduced to coarse shades so
 * that lighting does not upset comparisons.
 */
#include "UiTest.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>

#include <cmath>

#include "ui/SceneMatrices.h"

// The list is a function static so that registrations running during static initialisation, in
// whatever file order, find it already constructed.
std::vector<UiTestEntry>& UiTests()
{
    static std::vector<UiTestEntry> tests;
    return tests;
}

// Call this before the action that opens the dialog: a modal dialog blocks its caller, but its
// nested event loop still fires this timer. If none shows in time, answer is never called.
void WhenDialogShows(std::function<void(QDialog*)> answer)
{
    auto* timer = new QTimer;
    auto deadline = std::make_shared<QDeadlineTimer>(5000);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, deadline, answer] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog && !deadline->hasExpired())
            return;
        // Stopped before answering, so that events processed inside answer cannot fire it a second
        // time.
        timer->stop();
        timer->deleteLater();
        if (dialog)
            answer(dialog);
    });
    timer->start();
}

// The reference is kept until a dialog shows or the wait ends, so seen must live that long. A
// count of 0 means none came.
void CatchNextMessage(SeenMessage& seen)
{
    WhenDialogShows([&seen](QDialog* dialog) {
        seen.caption = dialog->windowTitle();
        if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
            seen.text = box->text();
            seen.detail = box->detailedText();
        }
        ++seen.count;
        dialog->accept();
    });
}

UiSession::UiSession(QSize viewSize)
{
    settings = std::make_unique<QSettings>(settingsDir.filePath("profile.ini"), QSettings::IniFormat);
    window = std::make_unique<MainWindow>(profile, *settings);
    if (!window->Create())
        qFatal("the main window could not be created");
    window->show();
    // The window grows until the view has the wanted size.
    window->resize(window->size() + viewSize - window->View()->size());
    if (!QTest::qWaitForWindowExposed(window.get()))
        qFatal("the main window was not shown");
    Settle(100);
    // Showing can change the layout, so the size is corrected again: window width 800 with a view
    // of 700 and 640 wanted gives 740.
    window->resize(window->size() + viewSize - window->View()->size());
    Settle(100);
}

UiSession::~UiSession()
{
    if (window)
        window->close();
    window.reset();
}

QString UiSession::Status() const
{
    return window->MessagePane()->text();
}

void UiSession::Settle(int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    do {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    } while (clock.elapsed() < milliseconds);
}

void UiSession::RunIdle(int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds) {
        window->OnIdle();
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        QTest::qWait(5);
    }
}

QPoint UiSession::PixelOf(const Vec3d& world) const
{
    const C3dStage& stage = window->Frame().stage;
    double x = 0, y = 0;
    if (!ProjectToPixel(stage.GetScene()->Camera(), stage.Width(), stage.Height(), world, x, y))
        return QPoint(-1, -1);
    // Floor keeps -0.5 at -1, outside the view, where a plain cast would give 0.
    return QPoint(int(std::floor(x)), int(std::floor(y)));
}

QPoint UiSession::JointPixel(int j) const
{
    CMainFrame& frame = window->Frame();
    return PixelOf(frame.model.joints[j].Shape()->LocalToWorld().translation);
}

bool UiSession::JointIsNearestAt(int j, QPoint pixel) const
{
    CMainFrame& frame = window->Frame();
    auto hits = frame.stage.Pick(pixel.x(), pixel.y());
    return !hits.empty() && hits.front().shape == frame.model.joints[j].Shape();
}

void UiSession::Click(QPoint pixel, Qt::MouseButton button)
{
    QTest::mouseClick(window->View(), button, Qt::NoModifier, pixel);
    Settle(20);
}

Shade ShadeOf(QRgb pixel)
{
    int r = qRed(pixel), g = qGreen(pixel), b = qBlue(pixel);
    int high = std::max({r, g, b});
    // Tested first, as ratios mean little in near-black: (20, 0, 0) would otherwise count as red.
    if (high < 24)
        return Shade::Black;
    int low = std::min({r, g, b});
    if (high - low < 24)
        return Shade::White;  // a lit grey
    // One channel must exceed twice both others: (100, 100, 250) is blue, (130, 100, 250) is
    // Other.
    if (b > 2 * std::max(r, g))
        return Shade::Blue;
    if (r > 2 * std::max(g, b))
        return Shade::Red;
    if (g > 2 * std::max(r, b))
        return Shade::Green;
    return Shade::Other;
}

Shade ShadeOf(const C3dColor& c)
{
    return ShadeOf(qRgb(int(c.r * 255), int(c.g * 255), int(c.b * 255)));
}

const char* ShadeName(Shade shade)
{
    switch (shade) {
    case Shade::Black: return "black";
    case Shade::White: return "white";
    case Shade::Blue: return "blue";
    case Shade::Red: return "red";
    case Shade::Green: return "green";
    default: return "other";
    }
}
