#pragma once
// Input-driven movement: once per poll the controller reads its current input
// device (three translation and three rotation deltas in the device's axes:
// horizontal, vertical, depth, and a button word) and applies the motion to
// the frame its target callback names.

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "kit/C3dFrame.h"

class FrameHost;

struct C3dInputState {
    double translation[3] = {0, 0, 0};
    double rotation[3] = {0, 0, 0};
    unsigned buttons = 0;  // the device's buttons held, one bit each

    // Any translation or rotation.
    bool Moves() const;
    // Nothing moves and no button is held.
    bool IsStill() const { return !Moves() && buttons == 0; }
};

class C3dInputDevice {
public:
    virtual ~C3dInputDevice() = default;
    virtual std::string Name() const = 0;
    virtual bool IsAvailable() const { return true; }
    virtual C3dInputState Poll() = 0;
    // The device's own configuration dialog.
    virtual void Configure(FrameHost& host);
};

// A device whose next readings are set from outside (the view feeds the
// keyboard and mouse devices from its events; tests feed them directly).
class C3dFedInputDevice : public C3dInputDevice {
public:
    C3dFedInputDevice(std::string name, bool available = true) : name_(std::move(name)), available_(available) {}
    std::string Name() const override { return name_; }
    bool IsAvailable() const override { return available_; }
    void SetAvailable(bool available) { available_ = available; }
    // Adds motion that the next poll delivers (and then forgets).
    void Feed(const C3dInputState& state);
    C3dInputState Poll() override;

private:
    std::string name_;
    bool available_;
    C3dInputState pending_;
};

class C3dController {
public:
    static constexpr int kKeyboard = 0;
    static constexpr int kMouse = 1;
    static constexpr int kJoystick = 2;

    using TargetCallback = std::function<C3dFrame*()>;

    C3dController();
    virtual ~C3dController() = default;

    void Create(TargetCallback target) { target_ = std::move(target); }
    // Replaces one of the three devices.
    void SetDevice(int index, std::unique_ptr<C3dInputDevice> device);
    C3dInputDevice* Device(int index) const;
    // Selects a device; one that is missing or unavailable leaves the
    // keyboard selected.
    void SelectDevice(int index);
    int CurrentDeviceIndex() const { return current_; }
    C3dInputDevice* GetInputDevice() const { return Device(current_); }
    std::string CurrentDeviceName() const;

    // Reads the current device and moves the target, if there is one. The
    // first still poll after one that was not ends the motion, whether or
    // not there is a target then.
    void Poll();

protected:
    // The move step. By default it moves the target by the translation and
    // turns it by the rotation (degrees), both in the target's parent frame.
    virtual void OnMotion(const C3dInputState& state, C3dFrame* target);
    // The device has stopped (released, let go of, at rest). Nothing by default.
    virtual void OnMotionEnd() {}

private:
    TargetCallback target_;
    std::array<std::unique_ptr<C3dInputDevice>, 3> devices_;
    int current_ = kKeyboard;
    bool moving_ = false;
};
