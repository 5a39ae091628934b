#pragma once
// The 3D view: an OpenGL widget that draws the frame's scene through the
// scene camera, passes left clicks to the stage's pick, turns the camera with
// the middle button (or Alt + left) and zooms with the wheel, and feeds the
// keyboard and mouse devices from its events while they are the controller's
// current device.

#include <QPoint>
#include <QSize>

#include <cstdint>

#include "kit/Vector3.h"
#include "ui/SceneGlView.h"

class CMainFrame;
class KeyboardDevice;
class MouseDevice;

class StageView : public SceneGlView {
    Q_OBJECT

public:
    explicit StageView(CMainFrame& frame, QWidget* parent = nullptr);
    ~StageView() override;

    void SetDevices(KeyboardDevice* keyboard, MouseDevice* mouse);
    // Asks for a repaint only when the scene looks different from the last
    // painted frame (or the view changed size): an idle window draws nothing.
    void RenderIfChanged();

signals:
    // A left click has been handled by the frame (the selection may have changed).
    void picked();
    // Tab or Shift+Tab reached the view: +1 next bone, -1 previous bone.
    void stepBone(int step);

protected:
    void resizeGL(int width, int height) override;
    void paintGL() override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    bool DeviceIsCurrent(int index) const;
    // Scene units per pixel at the depth of what the devices move.
    double UnitsPerPixel() const;

    CMainFrame& frame_;
    KeyboardDevice* keyboard_ = nullptr;
    MouseDevice* mouse_ = nullptr;
    QPoint lastDrag_;
    bool dragging_ = false;
    // The button turning the camera (middle, or left with Alt), or none.
    Qt::MouseButton orbiting_ = Qt::NoButton;
    QPoint lastOrbit_;
    Vec3d orbitCentre_;
    std::uint64_t paintedSignature_ = 0;
    QSize paintedSize_;
};
