#pragma once
// OpenGL 3.3 core entry points. Mesa's libOpenGL exports every core function, so the prototypes are
// linked directly; no loader library.

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>
