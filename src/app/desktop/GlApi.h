#pragma once
// The GL API of the desktop build: libepoxy loads OpenGL 3.3 core's functions from the driver. The
// browser build's file of the same name, in app/web/, is the one on its include path instead.
#include <epoxy/gl.h>
