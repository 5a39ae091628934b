#include "ui/OpenGlCheck.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLFunctions_3_3_Core>
#include <QSurfaceFormat>

namespace {

// "OpenGL 3.0 (Mesa 22.3.6)" as the driver names itself, or the version Qt
// read from the context when the driver does not answer.
QString OfferedVersion(QOpenGLContext& context)
{
    const auto* text = reinterpret_cast<const char*>(context.functions()->glGetString(GL_VERSION));
    if (text && *text)
        return QString("OpenGL %1").arg(QString::fromLatin1(text));
    const QSurfaceFormat format = context.format();
    return QString("OpenGL %1.%2").arg(format.majorVersion()).arg(format.minorVersion());
}

}  // namespace

QString OpenGlUnavailableReason()
{
    QOpenGLContext context;
    context.setFormat(QSurfaceFormat::defaultFormat());
    if (!context.create())
        return "no OpenGL context can be created on this display";
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    if (!surface.isValid() || !context.makeCurrent(&surface))
        return "the OpenGL context cannot be made current on this display";

    // The view's renderer resolves exactly these functions; a context that
    // was made but is older (or OpenGL ES) cannot give them.
    QString reason;
    QOpenGLFunctions_3_3_Core functions;
    if (context.isOpenGLES())
        reason = "this system offers " + OfferedVersion(context) + " (OpenGL ES) only";
    else if (context.format().version() < qMakePair(3, 3) || !functions.initializeOpenGLFunctions())
        reason = "this system offers " + OfferedVersion(context) + " only";
    context.doneCurrent();
    return reason;
}
