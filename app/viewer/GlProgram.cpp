#include "app/viewer/GlProgram.h"

#include "app/viewer/GlApi.h"

#include <cstdio>
#include <cstring>
#include <string>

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

// The shaders are written in GLSL 3.30 core. In a browser they are compiled as GLSL ES 3.00,
// which reads the same code once its version line says so and it is told the precisions that
// ES leaves to the shader.
std::string Dialect(const char* src) {
#ifdef __EMSCRIPTEN__
    const char* desktop = "#version 330 core";
    if (std::strncmp(src, desktop, std::strlen(desktop)) == 0)
        return std::string("#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2DShadow;") +
               (src + std::strlen(desktop));
#endif
    return src;
}

unsigned CompileShader(unsigned kind, const char* source) {
    std::string text = Dialect(source);
    const char* src = text.c_str();
    unsigned s = glCreateShader(kind);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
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
