/*
 * Writes played input as script lines while its stream is open and good. Stick adds a line only
 * when the deflection differs from the last one written; Applied adds the other kinds through
 * InputLine.
 */
#include "app/replay/RunRecorder.h"

#include <cstdio>

#include "app/replay/InputScript.h"
#include "engine/reflect/FieldCodec.h"

RunRecorder::RunRecorder(const std::string& file) {
    if (file.empty()) return;
    m_file = file;
    m_out.open(file, std::ios::trunc);
    if (!m_out) std::fprintf(stderr, "stonewood sim: %s: cannot write the recording\n", file.c_str());
}

bool RunRecorder::Finish() {
    if (m_file.empty()) return true;
    if (!m_out.is_open()) return false;  // reported when it could not be opened
    // From here on Stick and Applied write nothing, since the stream is no longer open.
    m_out.close();
    if (m_out) return true;
    std::fprintf(stderr, "stonewood sim: %s: the recording could not be written\n", m_file.c_str());
    return false;
}

void RunRecorder::Stick(double time, float horizontal, float vertical) {
    if (!m_out.is_open() || !m_out || (horizontal == m_h && vertical == m_v)) return;
    m_h = horizontal;
    m_v = vertical;
    Json line = {{"t", time}, {"joystick", {m_h, m_v}}};
    m_out << line.dump() << "\n";
}

void RunRecorder::Applied(double time, const InputEvent& e) {
    if (!m_out.is_open() || !m_out || e.kind == InputEvent::Kind::Joystick) return;
    // Text that is not valid UTF-8 gets replacement characters; by default dump would throw on it.
    m_out << InputLine(time, e).dump(-1, ' ', false, Json::error_handler_t::replace) << "\n";
}
