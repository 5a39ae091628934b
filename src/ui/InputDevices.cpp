/*
 * Turns held keys, mouse movement and a joystick's position into the motion deltas a poll
 * delivers. Keyboard and joystick hold a state and multiply it by the time since the last poll,
 * capped so that a pause causes no leap. The mouse instead adds up movement as it is reported and
 * hands over the sum. The timed devices keep the arithmetic in Step, apart from the clock in Poll,
 * so a motion can be computed for a given time step.
 */
#include "ui/InputDevices.h"

#include <QApplication>
#include <Qt>

#include <algorithm>
#include <cerrno>
#include <cmath>

#include <fcntl.h>
#include <linux/joystick.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "platform/FrameHost.h"
#include "ui/Dialogs.h"

namespace {

// A poll after a long pause (a modal dialog, a slow frame) must not jump.
constexpr double kLongestStep = 0.1;

// Reads and restarts the clock in one go, so no time is counted twice. A clock that is not running
// gives 0, and a pause of 0.25 s counts as 0.1 s, at most 2 units at 20 units per second.
double Seconds(QElapsedTimer& clock)
{
    double seconds = clock.isValid() ? clock.nsecsElapsed() / 1e9 : 0.0;
    clock.restart();
    return std::min(seconds, kLongestStep);
}

// The keyboard device's keys in the order of KeyboardDevice::Key.
constexpr int kKeys[] = {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down, Qt::Key_PageUp, Qt::Key_PageDown};

}  // namespace

bool KeyboardDevice::Uses(int key)
{
    return std::find(std::begin(kKeys), std::end(kKeys), key) != std::end(kKeys);
}

// The position in kKeys serves as the index into down_, so both orders must match. The check for
// other keys comes before the new state is stored; a repeated press of a held key therefore leaves
// the clock running.
bool KeyboardDevice::HandleKey(int key, bool pressed)
{
    const int* found = std::find(std::begin(kKeys), std::end(kKeys), key);
    if (found == std::end(kKeys))
        return false;
    std::size_t which = std::size_t(found - std::begin(kKeys));
    // Motion is timed from the first key that goes down.
    if (pressed && !AnyKeyDown())
        clock_.restart();
    down_[which] = pressed;
    return true;
}

void KeyboardDevice::SetModifiers(bool shift, bool control)
{
    shift_ = shift;
    control_ = control;
}

void KeyboardDevice::ReleaseAll()
{
    down_.fill(false);
    shift_ = control_ = false;
}

bool KeyboardDevice::AnyKeyDown() const
{
    return std::any_of(down_.begin(), down_.end(), [](bool down) { return down; });
}

C3dInputState KeyboardDevice::Poll()
{
    // Stopping the clock keeps idle time out of the next motion.
    if (!AnyKeyDown()) {
        clock_.invalidate();
        return {};
    }
    return Step(Seconds(clock_));
}

// Opposite keys cancel out. Right held for 0.1 s moves 20 * 0.1 = 2 units, or 0.4 with Ctrl; with
// Shift it turns by -1.5 units, which is 4.5 degrees.
C3dInputState KeyboardDevice::Step(double seconds) const
{
    C3dInputState state;
    double scale = seconds * (control_ ? kFineFactor : 1.0);
    double horizontal = double(down_[Right]) - double(down_[Left]);
    double vertical = double(down_[Up]) - double(down_[Down]);
    double depth = double(down_[PageUp]) - double(down_[PageDown]);
    if (shift_) {
        // Right turns the target's near side to the right, Up its near side up.
        state.rotation[0] = vertical * kTurnRate * scale;
        state.rotation[1] = -horizontal * kTurnRate * scale;
        state.rotation[2] = depth * kTurnRate * scale;
    } else {
        state.translation[0] = horizontal * kMoveRate * scale;
        state.translation[1] = vertical * kMoveRate * scale;
        state.translation[2] = depth * kMoveRate * scale;
    }
    return state;
}

// Adds to what is pending, as several mouse events may arrive between polls. Pixel y grows
// downwards, hence the minus on dy; 30 pixels to the right turn by -5 units, or 15 degrees.
void MouseDevice::Drag(double dx, double dy, bool turn, double unitsPerPixel)
{
    if (turn) {
        pending_.rotation[0] += -dy * kTurnPerPixel;
        pending_.rotation[1] += -dx * kTurnPerPixel;
    } else {
        pending_.translation[0] += dx * unitsPerPixel;
        pending_.translation[1] += -dy * unitsPerPixel;
    }
}

void MouseDevice::Wheel(double notches, bool turn)
{
    if (turn)
        pending_.rotation[2] += notches * kTurnPerNotch;
    else
        pending_.translation[2] += notches * kDepthPerNotch;
}

C3dInputState MouseDevice::Poll()
{
    C3dInputState state = pending_;
    // Cleared once copied, so each movement is delivered a single time.
    pending_ = C3dInputState{};
    state.buttons = held_ ? 1u : 0u;
    return state;
}

JoystickDevice::JoystickDevice(std::string path) : path_(std::move(path)) {}

JoystickDevice::~JoystickDevice()
{
    Close();
}

bool JoystickDevice::Open() const
{
    if (fd_ >= 0)
        return true;
    // Non-blocking, so that ReadEvents can drain the queue and return when it is empty instead of
    // stalling the caller.
    fd_ = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0)
        return false;
    unsigned char axes = 0, buttons = 0;
    axisCount_ = ::ioctl(fd_, JSIOCGAXES, &axes) == 0 ? axes : 2;
    buttonCount_ = ::ioctl(fd_, JSIOCGBUTTONS, &buttons) == 0 ? buttons : 2;
    return true;
}

void JoystickDevice::Close() const
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

bool JoystickDevice::IsAvailable() const
{
    return Open();
}

std::string JoystickDevice::DeviceName() const
{
    char name[128] = {};
    // One byte less than the zeroed buffer is offered, so the name stays terminated even when cut
    // short.
    if (!Open() || ::ioctl(fd_, JSIOCGNAME(sizeof name - 1), name) < 0)
        return std::string();
    return name;
}

void JoystickDevice::ReadEvents()
{
    if (!Open())
        return;
    js_event event{};
    for (;;) {
        ssize_t got = ::read(fd_, &event, sizeof event);
        if (got != ssize_t(sizeof event)) {
            // Nothing pending, or the device went away (then it is reopened
            // on a later poll, and does nothing meanwhile).
            if (got < 0 && errno != EAGAIN && errno != EINTR) {
                // Closing lets the next call to Open try again; clearing the state stops the last
                // stick position from moving the target on.
                Close();
                axes_.fill(0.0);
                buttons_ = 0;
            }
            return;
        }
        // After opening, the driver reports the present positions as events marked with this bit.
        // Masking it off lets them set the starting state like ordinary ones.
        unsigned type = event.type & ~JS_EVENT_INIT;
        if (type == JS_EVENT_AXIS && event.number < axes_.size())
            axes_[event.number] = event.value / 32767.0;
        else if (type == JS_EVENT_BUTTON && event.number < 32) {
            if (event.value)
                buttons_ |= 1u << event.number;
            else
                buttons_ &= ~(1u << event.number);
        }
    }
}

// The rest of the travel is stretched to start at 0, so motion sets in without a jump: with a zone
// of 0.1, a reading of 0.55 gives 0.45 / 0.9 = 0.5. Capping the zone at 0.95 keeps the divisor
// above zero.
double JoystickDevice::Axis(int index) const
{
    double value = std::clamp(axes_[index], -1.0, 1.0);
    double zone = std::clamp(deadZone, 0.0, 0.95);
    if (std::abs(value) <= zone)
        return 0.0;
    return std::copysign((std::abs(value) - zone) / (1.0 - zone), value);
}

C3dInputState JoystickDevice::Poll()
{
    return Step(Seconds(clock_));
}

C3dInputState JoystickDevice::Step(double seconds)
{
    ReadEvents();
    C3dInputState state;
    double horizontal = Axis(0);
    double vertical = -Axis(1);  // the stick pushed forward reads negative
    bool turn = buttons_ & 1u;
    bool depth = buttons_ & 2u;
    if (turn) {
        // Turning follows the speed setting in proportion: 20 gives 15 units per second at full
        // deflection, 40 gives 30.
        double rate = KeyboardDevice::kTurnRate * (speed / KeyboardDevice::kMoveRate) * seconds;
        state.rotation[1] = -horizontal * rate;
        state.rotation[depth ? 2 : 0] = vertical * rate;
    } else {
        state.translation[0] = horizontal * speed * seconds;
        state.translation[depth ? 2 : 1] = vertical * speed * seconds;
    }
    state.buttons = buttons_;
    return state;
}

void JoystickDevice::Configure(FrameHost& host)
{
    if (!IsAvailable()) {
        host.ShowMessage("No joystick is connected (" + path_ + ").");
        return;
    }
    JoystickSetupDialog dialog(*this, QApplication::activeWindow());
    // Cancelling leaves both settings as they were.
    if (dialog.exec() == QDialog::Accepted) {
        deadZone = dialog.DeadZone();
        speed = dialog.Speed();
    }
}
