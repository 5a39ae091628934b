#include "ui/CToolApp.h"

#include <QApplication>
#include <QIcon>
#include <QSurfaceFormat>

#include "ui/Dialogs.h"
#include "ui/MainWindow.h"
#include "ui/QtProfileStore.h"

CToolApp::CToolApp()
{
    idle_.setInterval(kIdleIntervalMs);
    idle_.setTimerType(Qt::PreciseTimer);
    connect(&idle_, &QTimer::timeout, this, [this] { OnIdle(idleCount_++); });
}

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

    profile_ = std::make_unique<QtProfileStore>();
    window_ = std::make_unique<MainWindow>(*profile_, profile_->Settings());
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
    return window_ && window_->OnIdle();
}
