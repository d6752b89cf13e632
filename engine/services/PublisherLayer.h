/*
 * Declares the interface the game uses to tell the publisher's layer about game and level
 * progress, and an implementation that reports those calls to an event sink. A caller gets the
 * service from Current, which gives nullptr without a current world, and calls it through the
 * interface. The only state kept besides the sink is whether the debug overlay still counts as
 * shown.
 */
#pragma once
#include <map>
#include <memory>
#include <string>

#include "engine/services/ServiceEvents.h"

// The further, optional arguments of a level event (the game leaves them empty).
using PublisherArgs = std::map<std::string, std::string>;

// The publisher's analytics layer, with its debug overlay.
class PublisherLayer {
public:
    virtual ~PublisherLayer() = default;
    virtual void HideDebugOverlay() = 0;
    virtual void GameStarted() = 0;
    // Default arguments of a virtual method come from the static type of the call, so the
    // overrides below must repeat the same default.
    virtual void LevelStarted(int levelNumber, int attempt, const PublisherArgs& extra = {}) = 0;
    virtual void LevelCompleted(int levelNumber, int attempt, const PublisherArgs& extra = {}) = 0;
    virtual void LevelFailed(int levelNumber, int attempt, const PublisherArgs& extra = {}) = 0;
    virtual void LevelRestarted(int levelNumber, int attempt, const PublisherArgs& extra = {}) = 0;
    static PublisherLayer* Current();
};

// "publisher": "hideDebugOverlay"; "gameStarted"; "levelStarted", "levelCompleted",
// "levelFailed", "levelRestarted" {"level", "attempt", "extra": {}}.
class ReportingPublisherLayer : public PublisherLayer {
public:
    // The sink must not be null, since the reporting methods use it directly.
    explicit ReportingPublisherLayer(std::shared_ptr<EventSink> sink) : m_sink(std::move(sink)) {}
    void HideDebugOverlay() override;
    void GameStarted() override;
    void LevelStarted(int levelNumber, int attempt, const PublisherArgs& extra = {}) override;
    void LevelCompleted(int levelNumber, int attempt, const PublisherArgs& extra = {}) override;
    void LevelFailed(int levelNumber, int attempt, const PublisherArgs& extra = {}) override;
    void LevelRestarted(int levelNumber, int attempt, const PublisherArgs& extra = {}) override;
    bool debugOverlayShown() const { return m_overlay; }

private:
    void Level(const char* call, int levelNumber, int attempt, const PublisherArgs& extra);
    std::shared_ptr<EventSink> m_sink;
    // Starts true and is cleared by HideDebugOverlay; nothing in the class sets it again.
    bool m_overlay = true;
};
