/*
 * Formats the state of a running match as one line of text. It reads the GameProgress and AiBrain
 * singletons afresh on each call and keeps nothing between calls, so a line describes the moment
 * it was asked for. Without a progress object, a slider or a brain it still gives a line, with
 * zeros or "-" in their place.
 */
#include "app/sim/ProgressLine.h"

#include <cstdio>

#include "app/autopilot/Autopilot.h"
#include "app/sim/MatchWatch.h"
#include "engine/scene/World.h"
#include "game/ai/AiBrain.h"
#include "game/characters/CustomSlider.h"
#include "game/match/GameProgress.h"

namespace {

float SliderValue(const Ref<CustomSlider>& s) { return s ? s->value : 0.0f; }

std::string TaskName(BehaviourFunctions b) {
    // A value that has no name in the enum's description comes out as "?".
    const std::string* name = DescribeEnum(static_cast<BehaviourFunctions*>(nullptr)).NameOf(static_cast<int>(b));
    return name ? *name : "?";
}

}  // namespace

std::string AiTaskName() {
    if (AiBrain* brain = AiBrain::Instance.get())
        if (brain->HasTaskInProgress()) return TaskName(brain->inProgressTask.behaviourFunctions);
    return "-";
}

std::string ProgressLine(World& world, const Autopilot* pilot, const MatchWatch& watch) {
    GameProgress* gp = GameProgress::Instance.get();
    const std::string task = AiTaskName();
    // Once the match is decided the autopilot's activity is the outcome itself: said once.
    std::string tail;
    if (pilot && !(watch.decided() && pilot->activity() == watch.outcome())) tail += "  autopilot: " + pilot->activity();
    if (watch.decided()) tail += "  match " + watch.outcome();
    // The fixed part is cut at 255 characters if a task name is very long; the tail is joined on
    // afterwards as a string and is not cut.
    char buf[256];
    std::snprintf(buf, sizeof buf, "t %6.1f s  player %5.1f  opponent %5.1f  AI %s", world.time(),
                  gp ? SliderValue(gp->playerSlider) : 0.0f, gp ? SliderValue(gp->enemySlider) : 0.0f, task.c_str());
    return buf + tail;
}
