#pragma once
// In the browser the OpenGL functions are WebGL 2, declared by the OpenGL ES 3.0 headers; the two
// libepoxy queries the backend asks answer for that context.

#include <GLES3/gl3.h>

inline bool epoxy_is_desktop_gl() {
    return false;
}

// Version times ten, as libepoxy gives it: WebGL 2 is OpenGL ES 3.0.
inline int epoxy_gl_version() {
    return 30;
}
