/*
 * Starts the program in a fixed order and then keeps the main window ticking. PrepareSurfaceFormat
 * must run before the application object exists; InitInstance then tests OpenGL, builds the window
 * on top of the profile and starts the idle timer last. From there each timeout passes through
 * OnIdle to the window.
 */
#include "ui/CToolApp.h"

#include <QApplication>
#include <QIcon>
#include <QMessageBox>
#include <QSurfaceFormat>

#include <cstdio>

#include "ui/Dialogs.h"
#include "ui/MainWindow.h"
#include "ui/OpenGlCheck.h"
#include "ui/QtProfileStore.h"

namespace {

// What the user is told when the 3D view cannot draw, for a reason as
// OpenGlUnavailableReason gives it.
QString OpenGlRequiredText(const QString& reason)
{
    return "Vardelin needs OpenGL 3.3 (core profile) to draw its 3D view, but " + reason +
           ".\nInstall or update the graphics driver (Mesa's software renderer will do) and start Vardelin again.";
}

}  // namespace

CToolApp::CToolApp()
{
    idle_.setInterval(kIdleIntervalMs);
    idle_.setTimerType(Qt::PreciseTimer);
    connect(&idle_, &QTimer::timeout, this, [this] { OnIdle(idleCount_++); });
}

// The timer stops first so that no tick lands during teardown, and the window goes before the
// profile it was built on.
CToolApp::~CToolApp()
{
    idle_.stop();
    window_.reset();
}

void CToolApp::PrepareSurfaceFormat()
{
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    format.setDepthBufferSize(24);
    QSurfaceFormat::setDefaultFormat(format);
}

bool CToolApp::InitInstance()
{
    QCoreApplication::setOrganizationName("3dPlus");
    QCoreApplication::setApplicationName("Vardelin");
    QApplication::setWindowIcon(ProgramIcon());
    // Tool bar icons come from the desktop's icon theme, else from Adwaita.
    QIcon::setFallbackThemeName("Adwaita");

    const QString missing = OpenGlUnavailableReason();
    if (!missing.isEmpty()) {
        const QString text = OpenGlRequiredText(missing);
        std::fprintf(stderr, "%s\n", qPrintable(text));
        std::fflush(stderr);
        QMessageBox::critical(nullptr, "Vardelin", text);
        return false;
    }

    profile_ = std::make_unique<QtProfileStore>();
    window_ = std::make_unique<MainWindow>(*profile_, profile_->Settings());
    // A window that fails to build is dropped at once, so Window() gives null and the timer is not
    // started.
    if (!window_->Create()) {
        window_.reset();
        return false;
    }
    window_->show();
    idle_.start();
    return true;
}

bool CToolApp::OnIdle(long)
{
    // The test for window_ makes a call without a window answer false.
    return window_ && window_->OnIdle();
}
