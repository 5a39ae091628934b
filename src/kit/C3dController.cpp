/*
 * Turns readings from a chosen input device into movement of a frame. Fed devices gather motion
 * between polls, and each controller poll takes one reading, asks the callback for its target,
 * applies the motion and then checks whether movement has ended. The three device slots are filled
 * at construction and can be replaced but not emptied.
 */
#include "kit/C3dController.h"

#include "kit/C3dMatrix.h"
#include "platform/FrameHost.h"

bool C3dInputState::Moves() const
{
    for (int k = 0; k < 3; ++k)
        if (translation[k] != 0.0 || rotation[k] != 0.0)
            return true;
    return false;
}

void C3dInputDevice::Configure(FrameHost& host)
{
    host.ShowMessage("The device is not configurable");
}

void C3dFedInputDevice::Feed(const C3dInputState& state)
{
    for (int k = 0; k < 3; ++k) {
        // Feeds between two polls add up: 2 and then 3 along one axis arrive as a single 5.
        pending_.translation[k] += state.translation[k];
        pending_.rotation[k] += state.rotation[k];
    }
    pending_.buttons |= state.buttons;
}

C3dInputState C3dFedInputDevice::Poll()
{
    C3dInputState state = pending_;
    // Buttons are cleared along with the motion, so a held button must be fed again before each
    // poll or it reads as released.
    pending_ = C3dInputState{};
    return state;
}

C3dController::C3dController()
{
    devices_[kKeyboard] = std::make_unique<C3dFedInputDevice>("Keyboard");
    devices_[kMouse] = std::make_unique<C3dFedInputDevice>("Mouse");
    // Starts unavailable, so selecting it falls back to the keyboard until it is made available or
    // replaced.
    devices_[kJoystick] = std::make_unique<C3dFedInputDevice>("Joystick", false);
}

void C3dController::SetDevice(int index, std::unique_ptr<C3dInputDevice> device)
{
    if (index >= 0 && index < 3 && device)
        devices_[index] = std::move(device);
}

C3dInputDevice* C3dController::Device(int index) const
{
    return index >= 0 && index < 3 ? devices_[index].get() : nullptr;
}

void C3dController::SelectDevice(int index)
{
    C3dInputDevice* device = Device(index);
    current_ = device && device->IsAvailable() ? index : kKeyboard;
}

std::string C3dController::CurrentDeviceName() const
{
    C3dInputDevice* device = GetInputDevice();
    return device ? device->Name() : std::string();
}

void C3dController::Poll()
{
    C3dInputDevice* device = GetInputDevice();
    if (!device)
        return;
    C3dInputState state = device->Poll();
    // Asked again at each poll, so the target may change or vanish between polls.
    C3dFrame* target = target_ ? target_() : nullptr;
    if (target)
        OnMotion(state, target);
    const bool wasMoving = moving_;
    // A held button counts as moving even with zero deltas, so the end is reported only after it
    // is released too.
    moving_ = !state.IsStill();
    if (wasMoving && !moving_)
        OnMotionEnd();
}

void C3dController::OnMotion(const C3dInputState& state, C3dFrame* target)
{
    C3dFrame* parent = target->GetParent();
    Vec3d p = target->GetPosition(parent);
    target->SetPosition(parent, (p + Vec3d(state.translation[0], state.translation[1], state.translation[2])).ToFloat());
    Vector3 direction, up;
    target->GetOrientation(parent, direction, up);
    C3dMatrix turn = C3dMatrix::Rotation(state.rotation[0], state.rotation[1], state.rotation[2]);
    // Direction and up turn by the same matrix, which keeps the angle between them. Setting them
    // also drops any stretch in the target's local transform, even when the rotation is zero.
    target->SetOrientation(parent, (turn * Vec3d(direction)).ToFloat(), (turn * Vec3d(up)).ToFloat());
}
