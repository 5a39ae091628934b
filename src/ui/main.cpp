// Vardelin: the interactive tool.

#include <QApplication>

#include <cstdio>

#include "ui/CToolApp.h"
#include "ui/ProgramHelp.h"

int main(int argc, char* argv[])
{
    // Answered before Qt starts, so that they work without a display.
    if (AnswerHelpOrVersion(argc, argv, stdout))
        return 0;
    CToolApp::PrepareSurfaceFormat();
    QApplication application(argc, argv);
    CToolApp app;
    if (!app.InitInstance())
        return 1;
    return application.exec();
}
