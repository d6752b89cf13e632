#include "engine/services/DeviceId.h"

#include <fstream>
#include <random>

#include "engine/core/Log.h"
#include "engine/core/TextFile.h"
#include "engine/scene/World.h"

DeviceId* DeviceId::Current() {
    World* w = World::Current();
    return w ? w->GetService<DeviceId>() : nullptr;
}

static bool LooksLikeId(const std::string& s) {
    if (s.size() != 32) return false;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

std::string FixedDeviceId::UniqueIdentifier() {
    if (m_sink) m_sink->Report("device", "uniqueIdentifier", {{"id", m_id}});
    return m_id;
}

std::string StoredDeviceId::UniqueIdentifier() {
    if (m_id.empty()) m_id = Load();
    if (m_sink) m_sink->Report("device", "uniqueIdentifier", {{"id", m_id}});
    return m_id;
}

std::string StoredDeviceId::Load() {
    std::string id;
    {
        // An id is one short line; whatever else stands there (a pipe, a device, a huge file) is
        // replaced by a fresh id rather than read without end.
        std::string text, why;
        if (ReadTextFile(m_file.string(), 4096, text, why) == TextFileResult::Read) {
            std::string line = text.substr(0, text.find('\n'));
            if (LooksLikeId(line)) return line;
        }
    }
    // Not the game's generator: runs must replay the same whatever the device.
    std::random_device rd;
    static const char* hex = "0123456789abcdef";
    for (int i = 0; i < 32; ++i) id += hex[rd() % 16];
    std::error_code ec;
    std::filesystem::create_directories(m_file.parent_path(), ec);
    auto tmp = m_file;
    tmp += ".tmp";
    {
        std::ofstream out(tmp, std::ios::trunc);
        out << id << '\n';
        out.flush();
        if (!out) ec = std::make_error_code(std::errc::io_error);
    }
    if (!ec) std::filesystem::rename(tmp, m_file, ec);
    if (ec) {
        std::filesystem::remove(tmp, ec);
        Diag::Warn("cannot keep the device identifier in " + m_file.string() + "; it holds for this run only");
    }
    return id;
}
