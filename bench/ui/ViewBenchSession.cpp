/*
 * Brings up one main window and lets benchmarks drive it through its own commands and the event
 * loop. The constructor publishes the object through a file-level pointer, so Get() is valid only
 * while a session lives. Waiting means pumping events, and meanwhile a repeating timer looks for a
 * modal dialog and either clicks the answer registered for its text or ends the process with
 * status 1. OpenModel resets the scene before it writes and opens a file in the temporary
 * directory.
 */
#include "ViewBenchSession.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>

#include <cstdio>
#include <cstdlib>

#include "app/CMainFrame.h"
#include "app/CommandIds.h"
#include "ui/StageView.h"

namespace {

ViewBenchSession* instance = nullptr;

const QSize kViewSize(800, 600);

}  // namespace

void Wait(int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

ViewBenchSession::ViewBenchSession()
{
    instance = this;
    QDir::setCurrent(directory_.path());
    QObject::connect(&dialogGuard_, &QTimer::timeout, &dialogGuard_, [this] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        auto* box = qobject_cast<QMessageBox*>(modal);
        // The text must match a registered question exactly and the box must have that button;
        // otherwise the dialog counts as unexpected.
        if (box && answers_.count(box->text()) && box->button(answers_[box->text()])) {
            box->button(answers_[box->text()])->click();
            return;
        }
        QString text = box ? box->text() + " " + box->detailedText() : modal->windowTitle();
        std::fprintf(stderr, "A dialog showed during the benchmark: %s\n", qPrintable(text));
        std::fflush(stderr);
        std::_Exit(1);
    });
    dialogGuard_.start(200);

    settings_ = std::make_unique<QSettings>(directory_.filePath("profile.ini"), QSettings::IniFormat);
    window_ = std::make_unique<MainWindow>(profile_, *settings_);
    if (!window_->Create())
        qFatal("the main window could not be created");
    window_->show();
    // Grows the window by what the view lacks: a view of 780 x 560 makes the window 20 wider and
    // 40 higher. It is repeated after the wait, once layout has settled.
    window_->resize(window_->size() + kViewSize - window_->View()->size());
    Wait(300);
    if (!window_->View()->isVisible())
        qFatal("no window");
    window_->resize(window_->size() + kViewSize - window_->View()->size());
    Wait(200);
}

ViewBenchSession::~ViewBenchSession()
{
    dialogGuard_.stop();
    window_.reset();
    instance = nullptr;
}

ViewBenchSession& ViewBenchSession::Get()
{
    return *instance;
}

CMainFrame& ViewBenchSession::Frame()
{
    return window_->Frame();
}

StageView& ViewBenchSession::View()
{
    return *window_->View();
}

void ViewBenchSession::OpenModel(const QString& name, const std::function<QByteArray()>& makeText)
{
    // The command toggles the view, so it is run only when the generated model is on show.
    if (Frame().model.showGenerated)
        window_->RunCommand(ID_VIEW_GENERATED_MODEL);
    window_->RunCommand(ID_FILE_NEW);
    window_->RunCommand(ID_SKELETON_RESTORE_DEFAULTS);
    QString path = directory_.filePath(name);
    QFile file(path);
    // Called only after the skeleton is back to its defaults, because the text may be computed
    // from the bones.
    const QByteArray text = makeText();
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        qFatal("cannot write the model");
    file.close();
    if (!Frame().OpenModel(path.toStdString()))
        qFatal("the model did not open");
    current = name;
    Wait(100);
}

void ViewBenchSession::DrawOneFrame()
{
    QEventLoop loop;
    // Connected before the update is requested, so the swap that ends the loop cannot be missed.
    QObject::connect(window_->View(), &QOpenGLWidget::frameSwapped, &loop, &QEventLoop::quit);
    window_->View()->update();
    loop.exec();
}
