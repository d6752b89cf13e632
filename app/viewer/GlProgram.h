#pragma once

// Compiles and links a vertex and a fragment shader; 0 when either fails (the compiler's log
// goes to stderr).
unsigned LinkProgram(const char* vertexSource, const char* fragmentSource);

// The start of every vertex shader that draws the renderer's instanced primitives: the GLSL
// version and the inputs at the locations the renderer binds (a vertex's position and normal,
// the instance's model matrix by columns and its colour).
extern const char* const kInstancedVertexInputs;
