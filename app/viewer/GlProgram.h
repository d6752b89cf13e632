#pragma once

// Compiles and links a vertex and a fragment shader; 0 when either fails (the compiler's log
// goes to stderr).
unsigned LinkProgram(const char* vertexSource, const char* fragmentSource);
