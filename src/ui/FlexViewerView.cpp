/*
 * Turns mouse, wheel and Home input into camera moves on a scene it only refers to, then asks for
 * a repaint. A press records a start point, moves orbit by the distance since the last event, and
 * a release ends the drag.
 */
#include "ui/FlexViewerView.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <cmath>

#include "app/FlexModelScene.h"
#include "kit/CameraOrbit.h"

FlexViewerView::FlexViewerView(FlexModelScene& scene, QWidget* parent) : SceneGlView(parent), scene_(scene)
{
    setMinimumSize(64, 64);
}

FlexViewerView::~FlexViewerView() = default;

double FlexViewerView::Aspect() const
{
    return height() > 0 ? double(width()) / height() : 1.0;
}

void FlexViewerView::FrameAll()
{
    scene_.FrameAll(Aspect());
    update();
}

void FlexViewerView::paintGL()
{
    RenderScene(&scene_.Scene(), Aspect());
}

void FlexViewerView::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    if (event->button() == Qt::LeftButton || event->button() == Qt::MiddleButton) {
        dragging_ = true;
        lastDrag_ = event->position().toPoint();
    }
}

void FlexViewerView::mouseMoveEvent(QMouseEvent* event)
{
    if (!dragging_ || !(event->buttons() & (Qt::LeftButton | Qt::MiddleButton)))
        return;
    const QPoint at = event->position().toPoint();
    const QPoint delta = at - lastDrag_;
    lastDrag_ = at;
    // Dragging right turns the model to the right (the camera goes left);
    // dragging down shows it more from above.
    scene_.Orbit(-delta.x() * kOrbitDegreesPerPixel, delta.y() * kOrbitDegreesPerPixel);
    update();
}

void FlexViewerView::mouseReleaseEvent(QMouseEvent* event)
{
    // On a release, buttons() holds what is still down, so letting go of one of two held buttons
    // keeps the drag going.
    if (!(event->buttons() & (Qt::LeftButton | Qt::MiddleButton)))
        dragging_ = false;
}

void FlexViewerView::wheelEvent(QWheelEvent* event)
{
    // Qt reports 120 per wheel notch, so finer devices give fractions: 60 is half a step and
    // scales by the square root of the factor.
    const double steps = event->angleDelta().y() / 120.0;
    if (steps == 0.0) {
        event->ignore();
        return;
    }
    // Rolling away from the user comes closer.
    scene_.Dolly(std::pow(kZoomPerWheelStep, steps));
    update();
    event->accept();
}

void FlexViewerView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Home) {
        FrameAll();
        return;
    }
    // Other keys go to the base handler, which leaves them unaccepted for the parent.
    QOpenGLWidget::keyPressEvent(event);
}
