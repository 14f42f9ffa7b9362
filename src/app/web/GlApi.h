#pragma once
// The GL API of the browser build: WebGL 2 through Emscripten's OpenGL ES 3.0 header. The desktop
// build's file of the same name, in app/desktop/, is the one on its include path instead.
#include <GLES3/gl3.h>
