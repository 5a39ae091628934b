/*
 * Turns Qt's widget events into calls on the frame, its stage and the two input devices, and
 * paints the frame's scene. A press records which gesture has begun, each move applies the
 * distance from the last recorded point, and a release or loss of focus ends the gesture; orbiting
 * is served before dragging. Drags, Ctrl+wheel and key presses reach a device only while the
 * controller reports it as current, but held-button state, modifiers and key releases are passed
 * on regardless.
 */
#include "ui/StageView.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <cmath>

#include "app/CMainFrame.h"
#include "kit/CameraOrbit.h"
#include "ui/InputDevices.h"

StageView::StageView(CMainFrame& frame, QWidget* parent) : SceneGlView(parent), frame_(frame)
{
    setMinimumSize(16, 16);
}

StageView::~StageView() = default;

void StageView::SetDevices(KeyboardDevice* keyboard, MouseDevice* mouse)
{
    keyboard_ = keyboard;
    mouse_ = mouse;
}

// Uses the widget's logical size, not the parameters, so that the stage keeps the same pixels as
// in resizeEvent.
void StageView::resizeGL(int, int)
{
    frame_.stage.SetSize(width(), height());
}

void StageView::resizeEvent(QResizeEvent* event)
{
    // The stage picks in the same (logical) pixels the view is laid out in.
    frame_.stage.SetSize(width(), height());
    QOpenGLWidget::resizeEvent(event);
}

void StageView::RenderIfChanged()
{
    // The signature comes from the scene alone, so a resize has to be noticed separately.
    if (size() != paintedSize_ || StageRenderer::SceneSignature(frame_.stage.GetScene()) != paintedSignature_)
        update();
}

void StageView::paintGL()
{
    // Leaving before the two painted fields are stored keeps them out of date, so RenderIfChanged
    // goes on asking for a paint.
    if (!Renderer().IsReady())
        return;
    const C3dStage& stage = frame_.stage;
    paintedSignature_ = StageRenderer::SceneSignature(stage.GetScene());
    paintedSize_ = size();
    RenderScene(stage.GetScene(), stage.Height() > 0 ? double(stage.Width()) / stage.Height() : 1.0);
}

bool StageView::DeviceIsCurrent(int index) const
{
    return frame_.dragController && frame_.dragController->CurrentDeviceIndex() == index;
}

double StageView::UnitsPerPixel() const
{
    // Also kept when the camera itself is the target, or the target is not beyond the near plane:
    // a zero or negative depth would freeze or reverse the drag.
    double depth = 100.0;  // the camera's distance in the fixed views
    const C3dScene* scene = frame_.stage.GetScene();
    C3dFrame* target = frame_.dragController ? frame_.GetControlledFrame() : nullptr;
    if (scene && target && target != &scene->Camera()) {
        C3dTransform camera = scene->Camera().LocalToWorld();
        Vec3d toTarget = target->LocalToWorld().translation - camera.translation;
        // Projects onto the camera's viewing axis, its local +z, so that a sideways offset does
        // not count as depth.
        double along = Dot(toTarget, Normalize(camera.ApplyToVector({0, 0, 1})));
        if (along > C3dStage::kNearClip)
            depth = along;
    }
    // The visible height grows in step with depth: at depth 100 in a view 400 pixels high, one
    // pixel is half of kHalfHeight.
    return height() > 0 ? 2.0 * C3dStage::kHalfHeight * depth / height() : 0.0;
}

void StageView::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    QPoint at = event->position().toPoint();
    // Tested before the plain left button, otherwise Alt + left would pick as well as orbit.
    if (event->button() == Qt::MiddleButton ||
        (event->button() == Qt::LeftButton && (event->modifiers() & Qt::AltModifier))) {
        // The camera turns around what is selected, or the middle of the model.
        orbiting_ = event->button();
        orbitCentre_ = frame_.ViewCentre();
        lastOrbit_ = at;
    } else if (event->button() == Qt::LeftButton) {
        frame_.stage.OnLeftButtonDown(at.x(), at.y());
        update();
        emit picked();
    } else if (event->button() == Qt::RightButton) {
        dragging_ = true;
        lastDrag_ = at;
        if (mouse_)
            mouse_->HoldButton(true);
    }
}

void StageView::mouseMoveEvent(QMouseEvent* event)
{
    // Looks at the buttons really held too, so a missed release cannot leave the view turning.
    if (orbiting_ != Qt::NoButton && (event->buttons() & orbiting_)) {
        QPoint at = event->position().toPoint();
        QPoint delta = at - lastOrbit_;
        lastOrbit_ = at;
        // Dragging right brings the model's right side into view; dragging up
        // looks from further below.
        frame_.OrbitView(orbitCentre_, -kOrbitDegreesPerPixel * delta.x(), kOrbitDegreesPerPixel * delta.y());
        update();
        return;
    }
    if (!dragging_ || !(event->buttons() & Qt::RightButton))
        return;
    QPoint at = event->position().toPoint();
    QPoint delta = at - lastDrag_;
    // Moves on even while another device is current, so that switching to the mouse in mid-drag
    // causes no jump.
    lastDrag_ = at;
    if (mouse_ && DeviceIsCurrent(C3dController::kMouse))
        mouse_->Drag(delta.x(), delta.y(), event->modifiers() & Qt::ShiftModifier, UnitsPerPixel());
}

void StageView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton)
        dragging_ = false;
    if (event->button() == Qt::RightButton && mouse_)
        mouse_->HoldButton(false);  // the drag ends
    if (event->button() == orbiting_)
        orbiting_ = Qt::NoButton;
}

void StageView::wheelEvent(QWheelEvent* event)
{
    // A wheel step is 120 units; finer wheels send parts of it, so 60 gives 0.5 and zooms by the
    // square root of a full step.
    const double notches = event->angleDelta().y() / 120.0;
    if ((event->modifiers() & Qt::ControlModifier) && mouse_ && DeviceIsCurrent(C3dController::kMouse)) {
        // Ctrl: the mouse device moves (Shift: turns) the selection in depth.
        mouse_->Wheel(notches, event->modifiers() & Qt::ShiftModifier);
    } else {
        // The wheel rolled away from the user comes closer.
        frame_.ZoomView(frame_.ViewCentre(), std::pow(kZoomPerWheelStep, notches));
        update();
    }
    event->accept();
}

void StageView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) {
        emit stepBone(event->key() == Qt::Key_Tab && !(event->modifiers() & Qt::ShiftModifier) ? +1 : -1);
        return;
    }
    if (keyboard_) {
        keyboard_->SetModifiers(event->modifiers() & Qt::ShiftModifier, event->modifiers() & Qt::ControlModifier);
        // An auto-repeat of a key the device uses is swallowed without being handled again; other
        // keys go on to the base class.
        if (DeviceIsCurrent(C3dController::kKeyboard) &&
            (event->isAutoRepeat() ? KeyboardDevice::Uses(event->key()) : keyboard_->HandleKey(event->key(), true)))
            return;
    }
    QOpenGLWidget::keyPressEvent(event);
}

void StageView::keyReleaseEvent(QKeyEvent* event)
{
    if (keyboard_) {
        keyboard_->SetModifiers(event->modifiers() & Qt::ShiftModifier, event->modifiers() & Qt::ControlModifier);
        // Not tied to the current device, since a key pressed before a switch may come up after
        // it.
        if (!event->isAutoRepeat() && keyboard_->HandleKey(event->key(), false))
            return;
    }
    QOpenGLWidget::keyReleaseEvent(event);
}

void StageView::focusOutEvent(QFocusEvent* event)
{
    // Keys released while the view had no focus would keep things moving.
    if (keyboard_)
        keyboard_->ReleaseAll();
    dragging_ = false;
    if (mouse_)
        mouse_->HoldButton(false);
    orbiting_ = Qt::NoButton;
    QOpenGLWidget::focusOutEvent(event);
}

// Qt asks this before it delivers Tab; false lets the key reach keyPressEvent, which emits
// stepBone.
bool StageView::focusNextPrevChild(bool)
{
    // Tab steps through the bones here, not through the widgets.
    return false;
}
