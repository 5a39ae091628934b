/*
 * Drives a run of frames from a timer, buttons, a list and a slider, which all show a frame
 * through ShowFrame. That method opens the run if needed, moves current_, refreshes the controls
 * and then tells the owner which frame to draw. Pausing stops only the timer, so the run and its
 * frame stay; Stop closes the run and lets the owner restore its view. SyncControls writes the
 * state back to the widgets, with syncing_ raised so that their change signals are not taken for
 * user input.
 */
#include "ui/AnimationPanel.h"

#include <QAction>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

AnimationPanel::AnimationPanel(QWidget* parent) : QWidget(parent)
{
    setObjectName("animationPanel");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);

    auto* sourceRow = new QHBoxLayout;
    source_ = new QLabel(this);
    source_->setObjectName("animationSource");
    source_->setWordWrap(true);
    source_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    sourceButton_ = new QPushButton(this);
    sourceButton_->setObjectName("animationSourceButton");
    sourceButton_->hide();
    connect(sourceButton_, &QPushButton::clicked, this, &AnimationPanel::sourceRequested);
    sourceRow->addWidget(source_, 1);
    sourceRow->addWidget(sourceButton_);
    layout->addLayout(sourceRow);

    list_ = new QListWidget(this);
    list_->setObjectName("animationFrames");
    list_->setUniformItemSizes(true);  // long pose files stay quick to fill
    connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!syncing_ && row >= 0)
            ShowFrame(row);
    });
    layout->addWidget(list_, 1);

    auto* timeline = new QHBoxLayout;
    slider_ = new QSlider(Qt::Horizontal, this);
    slider_->setObjectName("animationTimeline");
    slider_->setRange(0, 0);
    connect(slider_, &QSlider::valueChanged, this, [this](int value) {
        if (!syncing_)
            ShowFrame(value);
    });
    position_ = new QLabel(this);
    position_->setObjectName("animationPosition");
    position_->setMinimumWidth(position_->fontMetrics().horizontalAdvance("00000 / 00000"));
    position_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    timeline->addWidget(slider_, 1);
    timeline->addWidget(position_);
    layout->addLayout(timeline);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(2);
    layout->addLayout(buttons);
    first_ = AddButton("|<", "First frame", "media-skip-backward");
    back_ = AddButton("<", "Step back (,)", "media-seek-backward");
    play_ = AddButton("Play", "Play or pause (Space)", "media-playback-start");
    stop_ = AddButton("[]", "Stop and return to the pose before playing", "media-playback-stop");
    forward_ = AddButton(">", "Step forward (.)", "media-seek-forward");
    last_ = AddButton(">|", "Last frame", "media-skip-forward");
    first_->setObjectName("animationFirst");
    back_->setObjectName("animationBack");
    play_->setObjectName("animationPlay");
    stop_->setObjectName("animationStop");
    forward_->setObjectName("animationForward");
    last_->setObjectName("animationLast");
    // A click flips a checkable button by itself; SyncControls then sets the mark from the timer,
    // so it shows the real state.
    play_->setCheckable(true);
    for (QToolButton* button : {first_, back_, play_, stop_, forward_, last_})
        buttons->addWidget(button);
    connect(first_, &QToolButton::clicked, this, &AnimationPanel::First);
    connect(back_, &QToolButton::clicked, this, &AnimationPanel::StepBack);
    connect(play_, &QToolButton::clicked, this, &AnimationPanel::TogglePlay);
    connect(stop_, &QToolButton::clicked, this, &AnimationPanel::Stop);
    connect(forward_, &QToolButton::clicked, this, &AnimationPanel::StepForward);
    connect(last_, &QToolButton::clicked, this, &AnimationPanel::Last);

    buttons->addSpacing(8);
    loop_ = new QCheckBox("Loop", this);
    loop_->setObjectName("animationLoop");
    loop_->setChecked(true);
    buttons->addWidget(loop_);
    fps_ = new QDoubleSpinBox(this);
    fps_->setObjectName("animationSpeed");
    fps_->setRange(0.5, 120.0);
    fps_->setDecimals(1);
    fps_->setSuffix(" fps");
    fps_->setValue(kDefaultFramesPerSecond);
    fps_->setToolTip("Frames per second");
    // Connected after setValue, whose signal would otherwise reach this slot while timer_ is still
    // null. 24 fps gives 1000 / 24 = 41.67, rounded to 42 ms.
    connect(fps_, &QDoubleSpinBox::valueChanged, this, [this](double fps) {
        timer_->setInterval(std::max(1, int(std::lround(1000.0 / fps))));
    });
    buttons->addWidget(fps_);
    buttons->addStretch(1);

    timer_ = new QTimer(this);
    timer_->setInterval(int(std::lround(1000.0 / kDefaultFramesPerSecond)));
    connect(timer_, &QTimer::timeout, this, &AnimationPanel::Advance);

    // Comes last because it uses the controls and the timer made above.
    SyncControls();
}

QToolButton* AnimationPanel::AddButton(const QString& text, const QString& tip, const char* iconName)
{
    auto* button = new QToolButton(this);
    QIcon icon = QIcon::fromTheme(iconName);
    if (icon.isNull())
        button->setText(text);
    else
        button->setIcon(icon);
    button->setToolTip(tip);
    button->setAutoRaise(true);
    return button;
}

QList<QAction*> AnimationPanel::InstallKeys(QWidget* window)
{
    struct Key {
        const char* text;
        const char* key;
        void (AnimationPanel::*slot)();
    };
    QList<QAction*> actions;
    for (const Key& key : {Key{"Play or Pause", "Space", &AnimationPanel::TogglePlay},
                           Key{"Step Back", ",", &AnimationPanel::StepBack},
                           Key{"Step Forward", ".", &AnimationPanel::StepForward}}) {
        auto* action = new QAction(key.text, window);
        action->setShortcut(QKeySequence(key.key));
        action->setShortcutContext(Qt::WindowShortcut);
        // The slots cope with an empty list themselves, so the actions need not be disabled along
        // with the buttons.
        connect(action, &QAction::triggered, this, key.slot);
        window->addAction(action);
        actions << action;
    }
    return actions;
}

// Stop goes first, while the old names are still in place, so runEnded reaches the owner before
// the list changes. The new list does not begin a run by itself.
void AnimationPanel::SetFrames(const QStringList& names, const QString& source)
{
    Stop();
    names_ = names;
    current_ = 0;
    source_->setText(source);
    {
        // syncing_ is false at this point, so without the block a row change during the refill
        // could begin a run through ShowFrame.
        QSignalBlocker block(list_);
        list_->clear();
        list_->addItems(names_);
    }
    SyncControls();
}

void AnimationPanel::SetSourceButtonText(const QString& text)
{
    sourceButton_->setText(text);
    sourceButton_->setVisible(!text.isEmpty());
}

bool AnimationPanel::IsPlaying() const
{
    return timer_->isActive();
}

double AnimationPanel::FramesPerSecond() const
{
    return fps_->value();
}

// The spin box clamps to its range and rounds to one decimal, and its valueChanged sets the timer
// interval. Asking for 500 gives 120 fps and 8 ms.
void AnimationPanel::SetFramesPerSecond(double fps)
{
    fps_->setValue(fps);
}

bool AnimationPanel::Loops() const
{
    return loop_->isChecked();
}

void AnimationPanel::SetLoops(bool loop)
{
    loop_->setChecked(loop);
}

void AnimationPanel::ShowFrame(int k)
{
    // Must come before the clamp, whose upper bound would be -1 for an empty list. StepBack and
    // Last count on it, as they pass -1 then.
    if (names_.isEmpty())
        return;
    k = std::clamp(k, 0, int(names_.size()) - 1);
    if (!running_) {
        running_ = true;
        // Sent before current_ moves and before frameChosen, so the owner can save its view while
        // it is still untouched. running_ is already true, so the next frame does not send it
        // again.
        emit runStarted();
    }
    current_ = k;
    SyncControls();
    emit frameChosen(current_);
}

void AnimationPanel::Play()
{
    if (names_.isEmpty())
        return;
    // Playing from the last frame starts again from the first.
    if (!running_)
        ShowFrame(0);
    else if (current_ == names_.size() - 1)
        ShowFrame(0);
    timer_->start();
    SyncControls();
}

// Leaves running_ and current_ alone, so Play goes on from the same frame unless it is the last.
void AnimationPanel::Pause()
{
    timer_->stop();
    SyncControls();
}

void AnimationPanel::TogglePlay()
{
    if (IsPlaying())
        Pause();
    else
        Play();
}

// The state is cleared before runEnded goes out, so the owner's slot sees IsRunning false and
// CurrentFrame -1. A panel without a run sends no signal, which lets SetFrames and hideEvent call
// this without asking first.
void AnimationPanel::Stop()
{
    timer_->stop();
    const bool wasRunning = running_;
    running_ = false;
    current_ = 0;
    SyncControls();
    if (wasRunning)
        emit runEnded();
}

// Pausing first keeps the timer from moving on after the step. With five frames, a step from frame
// 4 goes to 0 when Loop is on and stays put when it is off.
void AnimationPanel::StepForward()
{
    Pause();
    if (!running_)
        ShowFrame(0);
    else if (current_ + 1 < names_.size())
        ShowFrame(current_ + 1);
    else if (Loops())
        ShowFrame(0);
}

// From a stopped panel it begins at the end: with five frames it shows frame 4.
void AnimationPanel::StepBack()
{
    Pause();
    if (!running_)
        ShowFrame(names_.size() - 1);
    else if (current_ > 0)
        ShowFrame(current_ - 1);
    else if (Loops())
        ShowFrame(names_.size() - 1);
}

void AnimationPanel::First()
{
    Pause();
    ShowFrame(0);
}

void AnimationPanel::Last()
{
    Pause();
    ShowFrame(names_.size() - 1);
}

// Runs on each timer tick and calls ShowFrame directly, since StepForward would pause playback.
void AnimationPanel::Advance()
{
    if (current_ + 1 < names_.size()) {
        ShowFrame(current_ + 1);
    } else if (Loops()) {
        ShowFrame(0);
    } else {
        // The last frame stays on show until Stop.
        Pause();
    }
}

// A spontaneous hide comes from the window system, such as minimising the window, and leaves the
// run going.
void AnimationPanel::hideEvent(QHideEvent* event)
{
    // A hidden panel gives the view back as it was.
    if (!event->spontaneous())
        Stop();
    QWidget::hideEvent(event);
}

void AnimationPanel::SyncControls()
{
    // Without the flag, Stop would move the slider back to 0, and that change would call ShowFrame
    // and begin a new run.
    syncing_ = true;
    const bool any = !names_.isEmpty();
    // The range comes first because setValue clamps to it.
    slider_->setRange(0, any ? int(names_.size()) - 1 : 0);
    slider_->setValue(running_ ? current_ : 0);
    // No row is current while stopped, so choosing the first row counts as a change and begins a
    // run.
    list_->setCurrentRow(running_ ? current_ : -1);
    if (running_ && list_->currentItem())
        list_->scrollToItem(list_->currentItem());
    // Counts from one for the reader: current_ 2 of 12 frames reads "3 / 12", and a stopped panel
    // reads "0 / 12".
    position_->setText(any ? QString("%1 / %2").arg(running_ ? current_ + 1 : 0).arg(names_.size()) : QString());
    play_->setChecked(IsPlaying());
    QIcon playIcon = QIcon::fromTheme(IsPlaying() ? "media-playback-pause" : "media-playback-start");
    if (playIcon.isNull())
        play_->setText(IsPlaying() ? "Pause" : "Play");
    else
        play_->setIcon(playIcon);
    for (QWidget* control : {static_cast<QWidget*>(slider_), static_cast<QWidget*>(first_),
                             static_cast<QWidget*>(back_), static_cast<QWidget*>(play_),
                             static_cast<QWidget*>(forward_), static_cast<QWidget*>(last_)})
        control->setEnabled(any);
    // Follows the run, not the timer, so a paused run can still be stopped.
    stop_->setEnabled(running_);
    syncing_ = false;
}
