/*
 * Turns the publisher calls into "publisher" reports on the shared event sink. The four level
 * events differ only in the call name, so they all pass through Level, which gives them the same
 * argument shape.
 */
#include "engine/services/PublisherLayer.h"

#include "engine/scene/World.h"

PublisherLayer* PublisherLayer::Current() {
    World* w = World::Current();
    return w ? w->GetService<PublisherLayer>() : nullptr;
}

void ReportingPublisherLayer::HideDebugOverlay() {
    m_overlay = false;
    m_sink->Report("publisher", "hideDebugOverlay");
}

void ReportingPublisherLayer::GameStarted() { m_sink->Report("publisher", "gameStarted"); }

// The extra arguments stay in a nested object, so a key such as "level" among them cannot
// overwrite the event's own level number.
void ReportingPublisherLayer::Level(const char* call, int levelNumber, int attempt, const PublisherArgs& extra) {
    Json e = Json::object();
    for (auto& [k, v] : extra) e[k] = v;
    m_sink->Report("publisher", call, {{"level", levelNumber}, {"attempt", attempt}, {"extra", e}});
}

void ReportingPublisherLayer::LevelStarted(int n, int a, const PublisherArgs& x) { Level("levelStarted", n, a, x); }
void ReportingPublisherLayer::LevelCompleted(int n, int a, const PublisherArgs& x) { Level("levelCompleted", n, a, x); }
void ReportingPublisherLayer::LevelFailed(int n, int a, const PublisherArgs& x) { Level("levelFailed", n, a, x); }
void ReportingPublisherLayer::LevelRestarted(int n, int a, const PublisherArgs& x) { Level("levelRestarted", n, a, x); }
