// The view benchmarks share one main window, made before any of them runs.

#include <benchmark/benchmark.h>

#include <QApplication>

#include "ViewBenchSession.h"
#include "ui/CToolApp.h"

int main(int argc, char** argv)
{
    CToolApp::PrepareSurfaceFormat();
    QApplication application(argc, argv);
    ViewBenchSession session;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
