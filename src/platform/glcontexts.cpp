#include "glcontexts.h"

#include <QCoreApplication>
#include <QOpenGLContext>

// Qt's own: the context that every OpenGL context made with
// Qt::AA_ShareOpenGLContexts shares with.
void qt_gl_set_global_share_context(QOpenGLContext *context);

namespace platform {

namespace {
QOpenGLContext *g_shared = nullptr;
} // namespace

bool ShareOpenGlContexts()
{
    if (!QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts))
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (QOpenGLContext *shared = QOpenGLContext::globalShareContext())
        return shared->isValid();
    g_shared = new QOpenGLContext;
    const bool made = g_shared->create();
    qt_gl_set_global_share_context(g_shared);
    // Released while the windowing system is still there (Qt calls its post
    // routines first thing when the application ends).
    qAddPostRoutine([] {
        qt_gl_set_global_share_context(nullptr);
        delete g_shared;
        g_shared = nullptr;
    });
    return made;
}

} // namespace platform
