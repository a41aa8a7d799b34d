#pragma once
// The OpenGL API the renderer speaks. On the desktop libepoxy resolves desktop GL 3.3 core or GL ES 3
// at run time; in the browser the same calls are WebGL 2 through GL ES 3's own header. Include this
// header, never a GL header of its own.
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif
