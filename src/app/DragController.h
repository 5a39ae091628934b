#pragma once
// The frame's input-driven controller: each poll's motion is handed to the
// frame, which decides how joints, bones, the model and the camera move; so
// is the end of each motion (the device stopped).

#include "kit/C3dController.h"

class CMainFrame;

class DragController : public C3dController {
public:
    explicit DragController(CMainFrame* frame) : owner(frame) {}

    CMainFrame* owner;

protected:
    void OnMotion(const C3dInputState& state, C3dFrame* target) override;
    void OnMotionEnd() override;
};
