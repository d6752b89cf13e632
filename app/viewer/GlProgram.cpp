/*
 * Turns two GLSL sources into a linked program, printing failures to stderr; an OpenGL context
 * must be current on the calling thread.
 */
#include "app/viewer/GlProgram.h"

#include <epoxy/gl.h>

#include <cstdio>

// The text starts right at #version because GLSL allows only white space and comments before that
// directive.
const char* const kInstancedVertexInputs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 iModel0;
layout(location = 3) in vec4 iModel1;
layout(location = 4) in vec4 iModel2;
layout(location = 5) in vec4 iModel3;
layout(location = 6) in vec4 iColor;
)";

namespace {

// Prints the compiler's or linker's log when `status` of the shader or program is not set.
template <class GetIv, class GetLog>
bool Succeeded(unsigned id, unsigned status, GetIv getIv, GetLog getLog, const char* what) {
    // Shaders and programs have separate query functions, hence the two callables. A log longer
    // than the buffer is cut short.
    int ok = 0;
    getIv(id, status, &ok);
    if (ok) return true;
    char log[1024];
    getLog(id, sizeof log, nullptr, log);
    std::fprintf(stderr, "stonewood: error: %s: %s\n", what, log);
    return false;
}

unsigned CompileShader(unsigned kind, const char* src) {
    unsigned s = glCreateShader(kind);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    // The result is not used here: a shader that failed to compile makes the link fail, and
    // LinkProgram checks that.
    Succeeded(s, GL_COMPILE_STATUS, glGetShaderiv, glGetShaderInfoLog, "shader");
    return s;
}

}  // namespace

unsigned LinkProgram(const char* vertexSource, const char* fragmentSource) {
    unsigned vs = CompileShader(GL_VERTEX_SHADER, vertexSource), fs = CompileShader(GL_FRAGMENT_SHADER, fragmentSource);
    unsigned p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    // An attached shader is only marked for deletion and goes away with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    if (Succeeded(p, GL_LINK_STATUS, glGetProgramiv, glGetProgramInfoLog, "shader program")) return p;
    glDeleteProgram(p);
    return 0;
}
