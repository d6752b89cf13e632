#pragma once
// The OpenGL the viewer draws with: the desktop's OpenGL 3.3 core through libepoxy, or in a
// browser WebGL 2 (OpenGL ES 3.0) through the compiler's own headers. The few calls of desktop
// GL that ES 3.0 lacks are mapped here, so the drawing code reads the same for both.
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>

// ES has only the plural form.
inline void glDrawBuffer(GLenum buffer) { glDrawBuffers(1, &buffer); }
// No border colour in ES 3.0: a texture clamps to its edge texels instead (the shadow map keeps
// its edge clear for that).
#define GL_CLAMP_TO_BORDER GL_CLAMP_TO_EDGE
#define GL_TEXTURE_BORDER_COLOR 0x1004
inline void StonewoodTexParameterfv(GLenum target, GLenum name, const GLfloat* values) {
    if (name != GL_TEXTURE_BORDER_COLOR) ::glTexParameterfv(target, name, values);
}
#define glTexParameterfv StonewoodTexParameterfv
#else
#include <epoxy/gl.h>
#endif
