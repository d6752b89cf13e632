/*
 * Hands out a device identifier and reports each query when there is a sink. The stored kind takes
 * it from memory, then from its file, and makes and saves a new one only when neither has it.
 */
#include "engine/services/DeviceId.h"

#include <fstream>
#include <random>

#include "engine/core/Log.h"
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
        std::ifstream in(m_file);
        std::string line;
        // Only the first line counts; anything but exactly 32 lower-case hexadecimal digits falls
        // through to a new identifier.
        if (in && std::getline(in, line) && LooksLikeId(line)) return line;
    }
    // Not the game's generator: runs must replay the same whatever the device.
    std::random_device rd;
    static const char* hex = "0123456789abcdef";
    for (int i = 0; i < 32; ++i) id += hex[rd() % 16];
    std::error_code ec;
    std::filesystem::create_directories(m_file.parent_path(), ec);
    // Written beside the target and renamed over it, so a write that fails midway does not leave a
    // partial device_id. The inner scope closes the stream before the rename.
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
        // remove() overwrites ec, so the failure has to be tested before this.
        std::filesystem::remove(tmp, ec);
        Diag::Warn("cannot keep the device identifier in " + m_file.string() + "; it holds for this run only");
    }
    return id;
}
