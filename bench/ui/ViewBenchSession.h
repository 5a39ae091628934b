#pragma once
// The main window the view benchmarks draw in: started as the program starts
// it (in-memory profile, working directory of its own), its view 800 x 600,
// with helpers to open a generated OBJ model and to draw exactly one frame.
// A modal dialog would stop a run for good: a question the benchmark expects
// is answered, any other dialog ends the program with its text.

#include <QByteArray>
#include <QMessageBox>
#include <QSettings>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>

#include "platform/MemoryProfileStore.h"
#include "ui/MainWindow.h"

class CMainFrame;
class StageView;

class ViewBenchSession {
public:
    ViewBenchSession();
    ~ViewBenchSession();

    // The one session of the program (created by its main).
    static ViewBenchSession& Get();

    MainWindow& Window() { return *window_; }
    CMainFrame& Frame();
    StageView& View();

    // Starts afresh (out of the Generated Model view, File New, the skeleton
    // back to its defaults), then writes the OBJ text that `makeText` makes
    // for the skeleton as it now stands and opens it as `name`; stops the
    // program when it does not open.
    void OpenModel(const QString& name, const std::function<QByteArray()>& makeText);
    // Which model OpenModel opened last, and a tag a benchmark may set once
    // it has prepared that model further.
    QString current;

    // The button that answers a question with this text whenever it is asked.
    void Answer(const QString& question, QMessageBox::StandardButton button) { answers_[question] = button; }

    // Asks the view for a frame and waits until it is on the screen.
    void DrawOneFrame();

private:
    QTemporaryDir directory_;
    MemoryProfileStore profile_;
    std::unique_ptr<QSettings> settings_;
    std::unique_ptr<MainWindow> window_;
    QTimer dialogGuard_;
    std::map<QString, QMessageBox::StandardButton> answers_;
};

// Runs the event loop for a while.
void Wait(int milliseconds);
