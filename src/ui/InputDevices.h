#pragma once
// The three input devices behind the controller. Each poll delivers three
// translation deltas (scene units) and three rotation deltas (the frame turns
// 3 degrees per unit) in the device's axes: horizontal (right +), vertical
// (up +) and depth (away from the viewer +); rotations are about those axes.
//
// Keyboard: the arrow keys move horizontally and vertically, Page Up and Page
// Down in depth; with Shift the same keys turn instead; with Ctrl everything
// goes at a fifth of the speed. Held keys move at a steady rate.
// Mouse: dragging with the right button moves horizontally and vertically, the
// wheel in depth; with Shift, dragging and the wheel turn instead.
// Joystick (Linux joystick interface): the stick moves horizontally and
// vertically; with the second button held the stick's forward and back move
// in depth; with the first button held the stick turns instead.

#include <QElapsedTimer>

#include <array>
#include <string>

#include "kit/C3dController.h"

class KeyboardDevice : public C3dInputDevice {
public:
    static constexpr double kMoveRate = 20.0;  // scene units per second
    static constexpr double kTurnRate = 15.0;  // 45 degrees per second
    static constexpr double kFineFactor = 0.2;

    std::string Name() const override { return "Keyboard"; }
    // True for the keys the device moves things with.
    static bool Uses(int key);
    // Records a key going down or up (Qt key codes); false for keys the
    // device does not use.
    bool HandleKey(int key, bool pressed);
    void SetModifiers(bool shift, bool control);
    void ReleaseAll();
    bool AnyKeyDown() const;

    // The motion of the held keys since the last poll.
    C3dInputState Poll() override;
    // The motion of the held keys over a time step.
    C3dInputState Step(double seconds) const;

private:
    enum Key { Left, Right, Up, Down, PageUp, PageDown, KeyCount };
    std::array<bool, KeyCount> down_{};
    bool shift_ = false;
    bool control_ = false;
    QElapsedTimer clock_;
};

class MouseDevice : public C3dInputDevice {
public:
    static constexpr double kTurnPerPixel = 1.0 / 6.0;  // half a degree
    static constexpr double kDepthPerNotch = 2.0;
    static constexpr double kTurnPerNotch = 5.0 / 3.0;  // 5 degrees

    std::string Name() const override { return "Mouse"; }
    // A right-button drag by (dx, dy) pixels (y down); unitsPerPixel scales
    // moves so that the target keeps up with the pointer.
    void Drag(double dx, double dy, bool turn, double unitsPerPixel);
    // Wheel notches, positive away from the user.
    void Wheel(double notches, bool turn);
    // The drag button goes down or up. Polls report it held (bit 0) so that
    // a pause with the button down does not end the drag.
    void HoldButton(bool held) { held_ = held; }
    C3dInputState Poll() override;

private:
    C3dInputState pending_;
    bool held_ = false;
};

class JoystickDevice : public C3dInputDevice {
public:
    explicit JoystickDevice(std::string path = "/dev/input/js0");
    ~JoystickDevice() override;
    JoystickDevice(const JoystickDevice&) = delete;
    JoystickDevice& operator=(const JoystickDevice&) = delete;

    std::string Name() const override { return "Joystick"; }
    // True while the device file can be opened and read.
    bool IsAvailable() const override;
    C3dInputState Poll() override;
    // Reads the pending events and turns the stick's position into motion
    // over a time step.
    C3dInputState Step(double seconds);
    // The setup dialog: dead zone and speed.
    void Configure(FrameHost& host) override;

    const std::string& Path() const { return path_; }
    // The driver's name of the device, once opened.
    std::string DeviceName() const;
    int AxisCount() const { return axisCount_; }
    int ButtonCount() const { return buttonCount_; }

    double deadZone = 0.1;  // fraction of full deflection that does nothing
    double speed = 20.0;    // scene units per second at full deflection

private:
    bool Open() const;
    void Close() const;
    void ReadEvents();
    double Axis(int index) const;

    std::string path_;
    mutable int fd_ = -1;
    mutable int axisCount_ = 0;
    mutable int buttonCount_ = 0;
    std::array<double, 8> axes_{};
    unsigned buttons_ = 0;
    QElapsedTimer clock_;
};
