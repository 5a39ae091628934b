#include "ui/StageView.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QWheelEvent>

#include "app/CMainFrame.h"
#include "ui/InputDevices.h"

StageView::StageView(CMainFrame& frame, QWidget* parent) : QOpenGLWidget(parent), frame_(frame)
{
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(16, 16);
}

StageView::~StageView()
{
    ReleaseGl();
    // The context outlives this object (QOpenGLWidget destroys it later), so
    // its "about to be destroyed" must no longer reach a view that is gone.
    if (context())
        disconnect(context(), nullptr, this, nullptr);
}

void StageView::ReleaseGl()
{
    if (!renderer_.IsReady() || !context())
        return;
    makeCurrent();
    renderer_.Release();
    doneCurrent();
}

void StageView::SetDevices(KeyboardDevice* keyboard, MouseDevice* mouse)
{
    keyboard_ = keyboard;
    mouse_ = mouse;
}

void StageView::initializeGL()
{
    connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, &StageView::ReleaseGl, Qt::DirectConnection);
    if (!renderer_.Initialize()) {
        error_ = QString::fromStdString(renderer_.ErrorText());
        emit renderFailed(error_);
    }
}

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
    if (size() != paintedSize_ || StageRenderer::SceneSignature(frame_.stage.GetScene()) != paintedSignature_)
        update();
}

void StageView::paintGL()
{
    if (!renderer_.IsReady())
        return;
    const C3dStage& stage = frame_.stage;
    paintedSignature_ = StageRenderer::SceneSignature(stage.GetScene());
    paintedSize_ = size();
    double aspect = stage.Height() > 0 ? double(stage.Width()) / stage.Height() : 1.0;
    qreal ratio = devicePixelRatioF();
    renderer_.Render(stage.GetScene(), int(width() * ratio + 0.5), int(height() * ratio + 0.5), aspect);
}

bool StageView::DeviceIsCurrent(int index) const
{
    return frame_.dragController && frame_.dragController->CurrentDeviceIndex() == index;
}

double StageView::UnitsPerPixel() const
{
    double depth = 100.0;  // the camera's distance in the fixed views
    const C3dScene* scene = frame_.stage.GetScene();
    C3dFrame* target = frame_.dragController ? frame_.GetControlledFrame() : nullptr;
    if (scene && target && target != &scene->Camera()) {
        C3dTransform camera = scene->Camera().LocalToWorld();
        Vec3d toTarget = target->LocalToWorld().translation - camera.translation;
        double along = Dot(toTarget, Normalize(camera.ApplyToVector({0, 0, 1})));
        if (along > C3dStage::kNearClip)
            depth = along;
    }
    return height() > 0 ? 2.0 * C3dStage::kHalfHeight * depth / height() : 0.0;
}

void StageView::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    QPoint at = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        frame_.stage.OnLeftButtonDown(at.x(), at.y());
        update();
        emit picked();
    } else if (event->button() == Qt::RightButton) {
        dragging_ = true;
        lastDrag_ = at;
    }
}

void StageView::mouseMoveEvent(QMouseEvent* event)
{
    if (!dragging_ || !(event->buttons() & Qt::RightButton))
        return;
    QPoint at = event->position().toPoint();
    QPoint delta = at - lastDrag_;
    lastDrag_ = at;
    if (mouse_ && DeviceIsCurrent(C3dController::kMouse))
        mouse_->Drag(delta.x(), delta.y(), event->modifiers() & Qt::ShiftModifier, UnitsPerPixel());
}

void StageView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton)
        dragging_ = false;
}

void StageView::wheelEvent(QWheelEvent* event)
{
    if (mouse_ && DeviceIsCurrent(C3dController::kMouse)) {
        mouse_->Wheel(event->angleDelta().y() / 120.0, event->modifiers() & Qt::ShiftModifier);
        event->accept();
    } else {
        event->ignore();
    }
}

void StageView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) {
        emit stepBone(event->key() == Qt::Key_Tab && !(event->modifiers() & Qt::ShiftModifier) ? +1 : -1);
        return;
    }
    if (keyboard_) {
        keyboard_->SetModifiers(event->modifiers() & Qt::ShiftModifier, event->modifiers() & Qt::ControlModifier);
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
    QOpenGLWidget::focusOutEvent(event);
}

bool StageView::focusNextPrevChild(bool)
{
    // Tab steps through the bones here, not through the widgets.
    return false;
}
