/*
 * Writes a JSON line only when the stick's deflection differs from the last one written, so a held
 * stick costs one line.
 */
#include "app/StickRecorder.h"

#include <cstdio>

#include "engine/reflect/FieldCodec.h"

StickRecorder::StickRecorder(const std::string& file) {
    if (file.empty()) return;
    m_out.open(file, std::ios::trunc);
    if (!m_out) std::fprintf(stderr, "stonewood sim: %s: cannot write the recording\n", file.c_str());
}

void StickRecorder::Note(double time, float horizontal, float vertical) {
    // With no file the stream is never opened, and every note is dropped here.
    if (!m_out.is_open() || !m_out || (horizontal == m_h && vertical == m_v)) return;
    m_h = horizontal;
    m_v = vertical;
    Json line = {{"t", time}, {"joystick", {m_h, m_v}}};
    m_out << line.dump() << "\n";
}
