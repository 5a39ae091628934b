// Vardelin: the interactive tool.

#include <QApplication>

#include "ui/CToolApp.h"

int main(int argc, char* argv[])
{
    CToolApp::PrepareSurfaceFormat();
    QApplication application(argc, argv);
    CToolApp app;
    if (!app.InitInstance())
        return 1;
    return application.exec();
}
