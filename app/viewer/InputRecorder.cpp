/*
 * Turns input events into JSON lines, one per event, and skips frame times and stick positions
 * equal to the last ones written.
 */
#include "app/viewer/InputRecorder.h"

bool InputRecorder::Open(const std::string& path) {
    if (path.empty()) return true;
    m_out.open(path);
    return static_cast<bool>(m_out);
}

bool InputRecorder::Close() {
    if (!m_out.is_open()) return true;
    m_out.close();  // a full disk shows here, when the last of it is written
    return static_cast<bool>(m_out);
}

void InputRecorder::Frame(double t, float dt) {
    // `m_dt` starts at 0, so the first frame with a nonzero time is written.
    if (dt == m_dt) return;
    m_dt = dt;
    Line({{"t", t}, {"dt", dt}});
}

void InputRecorder::Stick(double t, float h, float v) {
    if (h == m_h && v == m_v) return;
    m_h = h;
    m_v = v;
    Line({{"t", t}, {"joystick", {h, v}}});
}

void InputRecorder::Line(const nlohmann::ordered_json& j) {
    if (m_out) m_out << j.dump() << "\n";
}
