// The OpenGL contexts the program shares. The web engine draws its pages
// through contexts shared with Qt's global shared context, and so must every
// context that shows them (a window's own): the shared context has to be
// there before the first of those is made.
#pragma once

namespace platform {

// Has the program's OpenGL contexts shared (Qt::AA_ShareOpenGLContexts) and
// makes Qt's global shared context when there is none yet: the program sets
// the attribute once the application is made, so that Qt does not load the
// OpenGL driver before the login window shows. True when the shared context
// works on this display.
bool ShareOpenGlContexts();

} // namespace platform
