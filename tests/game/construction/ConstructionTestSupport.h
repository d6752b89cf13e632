#pragma once
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/reflect/TypeBuilder.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Component.h"
#include "tests/support/SceneFixture.h"

// Pieces shared by the construction tests: a probe that records hook calls, and JSON builders for
// characters, requirement panels and flying-visual templates.
class CollectingSensor;
class PlayerMovement;

namespace construction_test {

// Records the marks its hooks pass, in order. "Visuals" marks also note how many flying visuals
// exist at that moment, so a test sees when each one appeared.
class ConstructionTestProbe : public Component {
public:
    std::vector<std::string> marks;
    void Mark(const std::string& m) { marks.push_back(m); }
    void MarkVisuals(const std::string& m);
    static void Describe(TypeBuilder<ConstructionTestProbe>& t);
};

extern const char* kAssets;

// A hook that records `mark` on the probe; `visuals` also records the live visual count.
std::string Hook(const std::string& mark, bool visuals = false);
// A hook with several marks, in order.
std::string Hooks(const std::vector<std::string>& marks);

// A character with a collider, a backpack and a collector. `backpack` adds BackPack fields
// ("golds": 7); `collector` adds Collector fields; `extra` adds components (a trailing list
// fragment starting with a comma).
std::string Character(const std::string& id, int side, const std::string& position, const std::string& backpack,
                      const std::string& collector = "", const std::string& extra = "");

// A requirement panel far from everything, with its two text rows ("ID.woods", "ID.stones") and
// in-progress/completed objects ("ID.inprogress", "ID.completed"). `fields` adds panel fields.
std::string Panel(const std::string& id, const std::string& position = "[0, 0, 60]", const std::string& fields = "",
                  bool active = true);

std::string ProbeObject();

// A flying-visual template that stays put (speed 0), so tests can count the visuals spawned.
std::string StillVisual(const std::string& kind);

std::string SceneOf(const std::vector<std::string>& objects);

// The row texts of a panel made by Panel().
std::string Row(SceneFixture& f, const std::string& panel, const std::string& row);

size_t VisualCount(World& w);

// A registered field of a component, private ones included, as the state dump sees it.
template <class F>
F& StateOf(Component* c, const std::string& name) {
    for (const FieldInfo* f : c->type()->AllFields())
        if (f->name == name) return *static_cast<F*>(f->access(c));
    throw std::runtime_error("no field " + name);
}

// Gives a character a PlayerMovement holding a CollectingSensor, both switched off so that only
// their fields take part (the zones and the blacksmith write through them).
struct PlayerParts {
    PlayerMovement* movement = nullptr;
    CollectingSensor* sensor = nullptr;
};
PlayerParts AttachPlayerParts(SceneFixture& f, const std::string& id, int damage = 10);

}  // namespace construction_test
