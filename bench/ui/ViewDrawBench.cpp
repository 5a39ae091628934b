// Frames per second of the 3D view at 800 x 600 with a 2,048-triangle model
// and the skeleton in the scene. Needs a display with OpenGL, for example:
//   xvfb-run -a -s '-screen 0 1280x1024x24' build/bench/ui/ui_bench

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QSettings>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <QEventLoop>

#include <cmath>
#include <memory>

#include "app/CMainFrame.h"
#include "platform/MemoryProfileStore.h"
#include "ui/CToolApp.h"
#include "ui/MainWindow.h"
#include "ui/StageView.h"

namespace {

// A torus facing the front camera: 32 x 32 quads, 2,048 triangles.
QByteArray TorusObj()
{
    const int rings = 32, sides = 32;
    const double major = 25.0, minor = 9.0, pi = 3.14159265358979;
    QByteArray text;
    for (int i = 0; i < rings; ++i)
        for (int j = 0; j < sides; ++j) {
            double u = 2 * pi * i / rings, v = 2 * pi * j / sides;
            double r = major + minor * std::cos(v);
            text += QByteArray("v ") + QByteArray::number(minor * std::sin(v)) + " " +
                    QByteArray::number(r * std::cos(u)) + " " + QByteArray::number(r * std::sin(u)) + "\n";
        }
    for (int i = 0; i < rings; ++i)
        for (int j = 0; j < sides; ++j) {
            int a = i * sides + j + 1, b = ((i + 1) % rings) * sides + j + 1;
            int c = ((i + 1) % rings) * sides + (j + 1) % sides + 1, d = i * sides + (j + 1) % sides + 1;
            text += "f " + QByteArray::number(a) + " " + QByteArray::number(b) + " " + QByteArray::number(c) + "\n";
            text += "f " + QByteArray::number(a) + " " + QByteArray::number(c) + " " + QByteArray::number(d) + "\n";
        }
    return text;
}

void Wait(int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

struct Session {
    QTemporaryDir directory;
    MemoryProfileStore profile;
    std::unique_ptr<QSettings> settings;
    std::unique_ptr<MainWindow> window;

    Session()
    {
        QDir::setCurrent(directory.path());
        QString model = directory.filePath("torus.obj");
        QFile file(model);
        if (!file.open(QIODevice::WriteOnly) || file.write(TorusObj()) < 0)
            qFatal("cannot write the model");
        file.close();
        settings = std::make_unique<QSettings>(directory.filePath("profile.ini"), QSettings::IniFormat);
        window = std::make_unique<MainWindow>(profile, *settings);
        if (!window->Create())
            qFatal("the main window could not be created");
        window->show();
        window->resize(window->size() + QSize(800, 600) - window->View()->size());
        Wait(300);
        if (!window->View()->isVisible())
            qFatal("no window");
        window->resize(window->size() + QSize(800, 600) - window->View()->size());
        Wait(200);
        if (!window->Frame().OpenModel(model.toStdString()))
            qFatal("the model did not open");
        window->Frame().model.importedModel.SetSolid(1);
        Wait(100);
    }
};

Session* session = nullptr;

// The whole frame as idle processing makes it: the view is asked to update,
// draws the scene, and the window shows the picture.
void BM_ViewFrame(benchmark::State& state)
{
    StageView* view = session->window->View();
    state.SetLabel(QString("%1x%2, %3 faces in the model")
                       .arg(view->width())
                       .arg(view->height())
                       .arg(session->window->Frame().model.importedModel.Shape()->FaceCount())
                       .toStdString());
    for (auto _ : state) {
        QEventLoop loop;
        QObject::connect(view, &QOpenGLWidget::frameSwapped, &loop, &QEventLoop::quit);
        view->update();
        loop.exec();
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ViewFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// The scene drawn into the view's buffer, without showing it.
void BM_SceneDraw(benchmark::State& state)
{
    StageView* view = session->window->View();
    CMainFrame& frame = session->window->Frame();
    view->makeCurrent();
    for (auto _ : state) {
        view->Renderer().Render(frame.stage.GetScene(), view->width(), view->height(),
                                double(frame.stage.Width()) / frame.stage.Height());
        QOpenGLContext::currentContext()->functions()->glFinish();
    }
    view->doneCurrent();
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SceneDraw)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

}  // namespace

int main(int argc, char** argv)
{
    CToolApp::PrepareSurfaceFormat();
    QApplication application(argc, argv);
    Session shared;
    session = &shared;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    session = nullptr;
    return 0;
}
