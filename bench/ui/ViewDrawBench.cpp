// Frames per second of the 3D view at 800 x 600 with a 2,048-triangle model
// and the skeleton in the scene. Needs a display with OpenGL, for example:
//   xvfb-run -a -s '-screen 0 1280x1024x24' build/bench/ui/ui_bench

#include <benchmark/benchmark.h>

#include <QOpenGLContext>
#include <QOpenGLFunctions>

#include <cmath>

#include "ViewBenchSession.h"
#include "app/CMainFrame.h"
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

// The torus, solid, as the imported model on show.
ViewBenchSession& TorusSession()
{
    ViewBenchSession& session = ViewBenchSession::Get();
    if (session.current != "torus.obj") {
        session.OpenModel("torus.obj", TorusObj);
        session.Frame().model.importedModel.SetSolid(1);
    }
    return session;
}

// The whole frame as idle processing makes it: the view is asked to update,
// draws the scene, and the window shows the picture.
void BM_ViewFrame(benchmark::State& state)
{
    ViewBenchSession& session = TorusSession();
    StageView& view = session.View();
    state.SetLabel(QString("%1x%2, %3 faces in the model")
                       .arg(view.width())
                       .arg(view.height())
                       .arg(session.Frame().model.importedModel.Shape()->FaceCount())
                       .toStdString());
    for (auto _ : state)
        session.DrawOneFrame();
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ViewFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// The scene drawn into the view's buffer, without showing it.
void BM_SceneDraw(benchmark::State& state)
{
    ViewBenchSession& session = TorusSession();
    StageView& view = session.View();
    CMainFrame& frame = session.Frame();
    view.makeCurrent();
    for (auto _ : state) {
        view.Renderer().Render(frame.stage.GetScene(), view.width(), view.height(),
                               double(frame.stage.Width()) / frame.stage.Height());
        QOpenGLContext::currentContext()->functions()->glFinish();
    }
    view.doneCurrent();
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SceneDraw)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

}  // namespace
