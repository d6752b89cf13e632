/*
 * Builds scene JSON from string pieces for the construction tests and reads results back from the
 * loaded scene. Object builders such as Character and Panel each return one object, and SceneOf
 * joins them into a scene. The calls made by Hook and Hooks go to the object with id "probe", so a
 * scene that uses them also needs ProbeObject. Arguments are pasted in without escaping, so each
 * must already fit the JSON around it.
 */
#include "tests/game/construction/ConstructionTestSupport.h"

#include "engine/ui/Text.h"
#include "game/characters/PlayerMovement.h"
#include "game/construction/PurchasingMaterial.h"
#include "game/economy/CollectingSensor.h"

namespace construction_test {

STONEWOOD_COMPONENT(ConstructionTestProbe, "ConstructionTestProbe");

void ConstructionTestProbe::Describe(TypeBuilder<ConstructionTestProbe>& t) {
    t.Method("Mark", &ConstructionTestProbe::Mark);
    t.Method("MarkVisuals", &ConstructionTestProbe::MarkVisuals);
}

void ConstructionTestProbe::MarkVisuals(const std::string& m) {
    // The count is taken during the hook call, so the mark "start" with two visuals in the world
    // is stored as "start:2".
    marks.push_back(m + ":" + std::to_string(VisualCount(world())));
}

// Gather and Hide last half a second and name the state that follows them; the other states loop.
const char* kAssets = R"({"controllers": {"ConstructionTestCharacter": {"states": {
    "Idle": {"length": 1, "loop": true},
    "Gather": {"length": 0.5, "next": "Idle"}}},
  "ConstructionTestPanel": {"states": {
    "Hidden": {"length": 1, "loop": true},
    "Show": {"length": 0.5, "loop": true},
    "Hide": {"length": 0.5, "next": "Hidden"}}}}})";

std::string Hook(const std::string& mark, bool visuals) {
    // The result is a whole array holding one call, so it can stand directly as the value of a
    // hook field.
    return std::string(R"([{"call": "#probe:ConstructionTestProbe.)") + (visuals ? "MarkVisuals" : "Mark") +
           R"(", "arg": ")" + mark + R"("}])";
}

std::string Hooks(const std::vector<std::string>& marks) {
    // An empty list gives "[]", a hook that calls nothing.
    std::string out = "[";
    for (size_t i = 0; i < marks.size(); ++i) {
        if (i) out += ", ";
        out += R"({"call": "#probe:ConstructionTestProbe.Mark", "arg": ")" + marks[i] + R"("})";
    }
    return out + "]";
}

std::string Character(const std::string& id, int side, const std::string& position, const std::string& backpack,
                      const std::string& collector, const std::string& extra) {
    std::string s = std::to_string(side);
    // The backpack and collector texts land inside their component and get their comma here. The
    // extra text lands after the Collector's closing brace, so it must bring its own.
    return R"({"id": ")" + id + R"(", "position": )" + position + R"(, "components": [
        {"type": "SphereCollider", "radius": 0.4},
        {"type": "Animator", "controller": "ConstructionTestCharacter"},
        {"type": "BackPack", "teamId": )" + s + R"(, "dontUpdateUi": true, "_animator": "#)" + id + R"(:Animator")" +
           (backpack.empty() ? "" : ", " + backpack) + R"(},
        {"type": "Collector", "teamId": )" + s + R"(, "backpack": "#)" + id + R"(:BackPack")" +
           (collector.empty() ? "" : ", " + collector) + "}" + extra + "]}";
}

std::string Panel(const std::string& id, const std::string& position, const std::string& fields, bool active) {
    // Child ids grow from the panel's id: "panel" yields "panel.woods", and Row looks the texts up
    // by the same rule. The completed object starts inactive.
    return R"({"id": ")" + id + R"(", "active": )" + (active ? "true" : "false") + R"(, "position": )" + position +
           R"(, "components": [
        {"type": "SphereCollider", "isTrigger": true, "radius": 3},
        {"type": "Animator", "controller": "ConstructionTestPanel"},
        {"type": "BuildingRequirements", "_woods": "#)" + id + R"(.woods:Text", "_stones": "#)" + id +
           R"(.stones:Text", "_inprogress": "#)" + id + R"(.inprogress", "_completed": "#)" + id +
           R"(.completed", "_animator": "#)" + id + R"(:Animator")" + (fields.empty() ? "" : ", " + fields) + R"(}],
      "children": [
        {"id": ")" + id + R"(.face", "position": [0, 1, 0], "children": [
            {"id": ")" + id + R"(.woods", "components": [{"type": "Text"}]},
            {"id": ")" + id + R"(.stones", "components": [{"type": "Text"}]}]},
        {"id": ")" + id + R"(.inprogress"},
        {"id": ")" + id + R"(.completed", "active": false}]})";
}

std::string ProbeObject() { return R"({"id": "probe", "components": [{"type": "ConstructionTestProbe"}]})"; }

std::string StillVisual(const std::string& kind) {
    return R"({"name": "Visual", "components": [{"type": "PurchasingMaterial", "materialType": ")" + kind +
           R"(", "_movementSpeed": 0}]})";
}

std::string SceneOf(const std::vector<std::string>& objects) {
    std::string out = R"({"objects": [)";
    for (size_t i = 0; i < objects.size(); ++i) out += (i ? ", " : "") + objects[i];
    return out + "]}";
}

std::string Row(SceneFixture& f, const std::string& panel, const std::string& row) {
    Text* t = f.Get<Text>(panel + "." + row);
    // A missing Text gives a marker string, so the test's comparison fails with a readable value
    // instead of reading through null.
    return t ? t->text : "<no text>";
}

size_t VisualCount(World& w) { return w.FindObjectsOfType<PurchasingMaterial>().size(); }

PlayerParts AttachPlayerParts(SceneFixture& f, const std::string& id, int damage) {
    PlayerParts parts;
    // The object must already be in the scene, because its transform becomes the sensor's parent.
    GameObject* go = f.Obj(id);
    GameObject* sensorObj = f.world.CreateObject(id + ".sensor", go->transform());
    parts.sensor = sensorObj->AddComponent<CollectingSensor>();
    parts.sensor->SetEnabled(false);
    parts.sensor->_damage = damage;
    parts.movement = go->AddComponent<PlayerMovement>();
    parts.movement->SetEnabled(false);
    parts.movement->_collectingSensor = parts.sensor;
    return parts;
}

}  // namespace construction_test
