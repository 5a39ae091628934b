#pragma once
// The 3D view of the FlexModel viewer: draws its FlexModelScene with the
// stage renderer and moves the camera around the model. Left or middle drag
// turns around the model, the wheel comes closer or goes further, Home shows
// every frame whole.

#include <QPoint>

#include "ui/SceneGlView.h"

class FlexModelScene;

class FlexViewerView : public SceneGlView {
    Q_OBJECT

public:
    explicit FlexViewerView(FlexModelScene& scene, QWidget* parent = nullptr);
    ~FlexViewerView() override;

    // Width / height, as the camera moves and the projection use it.
    double Aspect() const;
    void FrameAll();

protected:
    void paintGL() override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    FlexModelScene& scene_;
    QPoint lastDrag_;
    bool dragging_ = false;
};
