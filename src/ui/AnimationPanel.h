#pragma once
// Plays a list of frames: the list of their names, a timeline slider,
// play/pause, stop, step back/forward, first/last, loop and a speed in frames
// per second. The panel knows nothing of what a frame is: it says which frame
// to show (frameChosen) and when a run of showing frames begins and ends, so
// that its owner can keep and give back what was on show before.
//
// A run begins with the first frame shown after the panel was stopped (Play,
// a step, a click in the list or on the slider) and ends with Stop, a new
// list of frames, or hiding the panel.

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

class QAction;
class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QListWidget;
class QPushButton;
class QSlider;
class QTimer;
class QToolButton;

class AnimationPanel : public QWidget {
    Q_OBJECT

public:
    static constexpr double kDefaultFramesPerSecond = 10.0;

    explicit AnimationPanel(QWidget* parent = nullptr);

    // The frames to play, by name, and where they come from (shown above the
    // list). Ends a run that is going on.
    void SetFrames(const QStringList& names, const QString& source);
    // The button that picks another source; hidden unless given a text.
    void SetSourceButtonText(const QString& text);
    // Space (play or pause), comma and period (step) anywhere in `window`
    // (a text field keeps its own keys). The actions belong to the window.
    QList<QAction*> InstallKeys(QWidget* window);

    int FrameCount() const { return names_.size(); }
    // The frame on show, or -1 while no run is going on.
    int CurrentFrame() const { return running_ ? current_ : -1; }
    bool IsRunning() const { return running_; }
    bool IsPlaying() const;
    double FramesPerSecond() const;
    void SetFramesPerSecond(double fps);
    bool Loops() const;
    void SetLoops(bool loop);

public slots:
    // Shows frame k (clamped), beginning a run when none is going on.
    void ShowFrame(int k);
    void Play();
    void Pause();
    void TogglePlay();
    // Ends the run: the owner gives back what was on show before it.
    void Stop();
    void StepForward();
    void StepBack();
    void First();
    void Last();

signals:
    void runStarted();
    void frameChosen(int index);
    void runEnded();
    void sourceRequested();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void Advance();
    void SyncControls();
    QToolButton* AddButton(const QString& text, const QString& tip, const char* iconName);

    QStringList names_;
    int current_ = 0;
    bool running_ = false;
    bool syncing_ = false;
    QLabel* source_ = nullptr;
    QPushButton* sourceButton_ = nullptr;
    QListWidget* list_ = nullptr;
    QSlider* slider_ = nullptr;
    QLabel* position_ = nullptr;
    QToolButton* first_ = nullptr;
    QToolButton* back_ = nullptr;
    QToolButton* play_ = nullptr;
    QToolButton* stop_ = nullptr;
    QToolButton* forward_ = nullptr;
    QToolButton* last_ = nullptr;
    QCheckBox* loop_ = nullptr;
    QDoubleSpinBox* fps_ = nullptr;
    QTimer* timer_ = nullptr;
};
