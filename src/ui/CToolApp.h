#pragma once
// The application object: sets up the profile and the main window, and runs
// idle processing (the frame's OnIdle) continuously while the window is shown.

#include <QObject>
#include <QTimer>

#include <memory>

class MainWindow;
class QtProfileStore;

class CToolApp : public QObject {
public:
    // How often idle processing runs: about 60 steps a second.
    static constexpr int kIdleIntervalMs = 16;

    CToolApp();
    ~CToolApp() override;

    // Before the QApplication exists: OpenGL 3.3 core for every view.
    static void PrepareSurfaceFormat();

    // Creates and shows the main window; false when it cannot be created.
    // Without OpenGL 3.3 core the window is not built: the user is told what
    // is needed (message box and standard error) and the answer is false.
    bool InitInstance();
    // One idle step; true while the view keeps rendering.
    bool OnIdle(long count);

    MainWindow* Window() const { return window_.get(); }

private:
    std::unique_ptr<QtProfileStore> profile_;
    std::unique_ptr<MainWindow> window_;
    QTimer idle_;
    long idleCount_ = 0;
};
