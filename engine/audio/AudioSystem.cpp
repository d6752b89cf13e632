/*
 * Keeps a bounded queue of audio events for each world and lets readers follow it by a running
 * count.
 */
#include "engine/audio/AudioSystem.h"

static const bool g_audioSystem = [] {
    World::RegisterSystemFactory(SystemOrder::Audio, [](World&) { return std::make_unique<AudioSystem>(); });
    return true;
}();

void AudioSystem::Record(AudioEvent e) {
    m_events.push_back(std::move(e));
    ++m_total;
    while (m_events.size() > kKeep) m_events.pop_front();
}

std::vector<AudioEvent> AudioSystem::Plays() const {
    std::vector<AudioEvent> out;
    for (auto& e : m_events)
        if (e.kind != AudioEventKind::Stop) out.push_back(e);
    return out;
}

std::vector<AudioEvent> AudioSystem::Since(uint64_t& cursor) const {
    std::vector<AudioEvent> out;
    // Number of the oldest event kept. With 5000 recorded and 4096 kept it is 904, so a cursor of
    // 100 resumes at 904.
    uint64_t first = m_total - m_events.size();
    for (uint64_t i = std::max(cursor, first); i < m_total; ++i) out.push_back(m_events[static_cast<size_t>(i - first)]);
    cursor = m_total;
    return out;
}
