#pragma once
// An OpenGL widget that draws a kit scene with its own StageRenderer: the
// renderer is set up with the widget's context and released before the
// context goes, and a view that cannot draw says why.

#include <QOpenGLWidget>
#include <QString>

#include "ui/StageRenderer.h"

class C3dScene;

class SceneGlView : public QOpenGLWidget {
    Q_OBJECT

public:
    explicit SceneGlView(QWidget* parent = nullptr);
    ~SceneGlView() override;

    StageRenderer& Renderer() { return renderer_; }
    // Why the view cannot draw; empty while it can.
    QString RenderError() const { return error_; }

signals:
    void renderFailed(const QString& reason);

protected:
    void initializeGL() override;
    // Draws the scene over the whole widget; aspect is width / height as
    // the scene's camera sees it.
    void RenderScene(const C3dScene* scene, double aspect);

private:
    void ReleaseGl();

    StageRenderer renderer_;
    QString error_;
};
