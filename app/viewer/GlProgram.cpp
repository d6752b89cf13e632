#include "app/viewer/GlProgram.h"

#include <epoxy/gl.h>

#include <cstdio>

namespace {

unsigned CompileShader(unsigned kind, const char* src) {
    unsigned s = glCreateShader(kind);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    int ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024];
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        std::fprintf(stderr, "stonewood: error: shader: %s\n", log);
    }
    return s;
}

}  // namespace

unsigned LinkProgram(const char* vertexSource, const char* fragmentSource) {
    unsigned vs = CompileShader(GL_VERTEX_SHADER, vertexSource), fs = CompileShader(GL_FRAGMENT_SHADER, fragmentSource);
    unsigned p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    glDeleteShader(vs);
    glDeleteShader(fs);
    int ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024];
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        std::fprintf(stderr, "stonewood: error: shader program: %s\n", log);
        glDeleteProgram(p);
        return 0;
    }
    return p;
}
