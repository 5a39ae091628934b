#include "ui/SceneGlView.h"

#include <QOpenGLContext>

SceneGlView::SceneGlView(QWidget* parent) : QOpenGLWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
}

SceneGlView::~SceneGlView()
{
    ReleaseGl();
    // The context outlives this object (QOpenGLWidget destroys it later), so
    // its "about to be destroyed" must no longer reach a view that is gone.
    if (context())
        disconnect(context(), nullptr, this, nullptr);
}

void SceneGlView::ReleaseGl()
{
    if (!renderer_.IsReady() || !context())
        return;
    makeCurrent();
    renderer_.Release();
    doneCurrent();
}

void SceneGlView::initializeGL()
{
    connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, &SceneGlView::ReleaseGl, Qt::DirectConnection);
    if (!renderer_.Initialize()) {
        error_ = QString::fromStdString(renderer_.ErrorText());
        emit renderFailed(error_);
    }
}

void SceneGlView::RenderScene(const C3dScene* scene, double aspect)
{
    if (!renderer_.IsReady())
        return;
    const qreal ratio = devicePixelRatioF();
    renderer_.Render(scene, int(width() * ratio + 0.5), int(height() * ratio + 0.5), aspect);
}
