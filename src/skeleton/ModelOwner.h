#pragma once
// What the model needs from the frame that owns it: the status line and log,
// the user's attention for refusals and questions, and putting the generated
// model's shape into the scene and taking it out. The model works without an
// owner too (tests, tools): messages are then dropped and questions answered
// Yes.

#include <string>

class C3dShape;

class ModelOwner {
public:
    virtual ~ModelOwner() = default;

    // A status-line and log message.
    virtual void LogLine(const std::string& text) = 0;
    virtual void ShowMessage(const std::string& text) = 0;
    virtual bool AskYesNo(const std::string& text) = 0;
    // Takes the generated model's shape out of the scene (deselecting it
    // first when it is selected) and releases it.
    virtual void DetachGenerated() = 0;
    // Hangs the generated model's (already installed) shape into the scene.
    virtual void AttachGeneratedShape(C3dShape* shape) = 0;
};
