// Runs every GUI test class, or only the one named as the first argument.
// The working directory is a fresh temporary one (the frame writes its log
// there and looks there for "default.spz").

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QSettings>
#include <QTemporaryDir>

#include <cstring>

#include "UiTest.h"
#include "ui/CToolApp.h"

int main(int argc, char* argv[])
{
    CToolApp::PrepareSurfaceFormat();
    QApplication application(argc, argv);
    QApplication::setOrganizationName("3dPlus");
    QApplication::setApplicationName("Vardelin");
    QIcon::setFallbackThemeName("Adwaita");
    QTemporaryDir work;
    QDir::setCurrent(work.path());
    // The user's own profile stays untouched.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, work.filePath("config"));

    const char* only = nullptr;
    std::vector<char*> args(argv, argv + argc);
    if (argc > 1 && argv[1][0] != '-') {
        only = argv[1];
        args.erase(args.begin() + 1);
    }
    int failures = 0;
    bool found = false;
    for (const UiTestEntry& entry : UiTests()) {
        if (only && std::strcmp(only, entry.name) != 0)
            continue;
        found = true;
        std::unique_ptr<QObject> test = entry.make();
        failures += QTest::qExec(test.get(), int(args.size()), args.data());
    }
    if (!found) {
        std::fprintf(stderr, "no GUI test class named %s\n", only ? only : "(any)");
        return 1;
    }
    return failures == 0 ? 0 : 1;
}
