/*
 * Checks that the two ways a JsonTemplate makes objects, Build and BuildFromDocument, give the
 * same result. The first test goes through the templates of the source data folder and two
 * declared here; TwoCopies builds each of them both ways in fresh worlds, and the test compares
 * the state dumps and the hook owners. The second test places two copies through
 * World::Instantiate and checks that references and hooks stay inside the copy they belong to. The
 * two component types supply the fields, the reference target and the hook method that the test
 * templates use.
 */
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/data/LevelLoader.h"
#include "engine/data/StateDump.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/scene/EventHook.h"
#include "engine/scene/World.h"
#include "tests/support/SceneFixture.h"

// Its own namespace: the tests are compiled in batches, and their helpers share names.
namespace decoded_template_test {
namespace {

// The target of the probe's reference and hook. The count of Ping calls shows which copy's part a
// hook reached.
class DecodedPart : public Component {
public:
    int pings = 0;
    void Ping() { ++pings; }
    static void Describe(TypeBuilder<DecodedPart>& t) {
        t.State("pings", &DecodedPart::pings);
        t.Method("Ping", &DecodedPart::Ping);
    }
};
STONEWOOD_COMPONENT(DecodedPart, "DecodedTestPart");

// A field of every kind a template may set.
class DecodedProbe : public Component {
public:
    float speed = 0;
    int count = 0;
    bool on = false;
    Color tint;
    Vector3 offset;
    Quaternion turn;
    std::string label;
    std::array<float, 2> anchor = {};
    std::vector<int> steps;
    Ref<DecodedPart> part;
    Ref<GameObject> object;
    EventHook onFire;
    TemplateRef spawn;
    static void Describe(TypeBuilder<DecodedProbe>& t) {
        t.Field("speed", &DecodedProbe::speed);
        t.Field("count", &DecodedProbe::count);
        t.Field("on", &DecodedProbe::on);
        t.Field("tint", &DecodedProbe::tint);
        t.Field("offset", &DecodedProbe::offset);
        t.Field("turn", &DecodedProbe::turn);
        t.Field("label", &DecodedProbe::label);
        t.Field("anchor", &DecodedProbe::anchor);
        t.Field("steps", &DecodedProbe::steps);
        t.Field("part", &DecodedProbe::part);
        t.Field("object", &DecodedProbe::object);
        t.Field("onFire", &DecodedProbe::onFire);
        t.Field("spawn", &DecodedProbe::spawn);
    }
};
STONEWOOD_COMPONENT(DecodedProbe, "DecodedTestProbe");

// References run both ways in this template: the holder points down at its child "part", and Tip,
// two levels down, points back up at "#holder". The tint is given once as hex text and once as a
// list of numbers. Tip sets little else, so its probe also compares fields left at their defaults.
const std::map<std::string, std::string> kTemplates = {
    {"templates/decoded_probe", R"({
        "id": "holder", "name": "Holder", "tag": "Probe", "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2],
        "components": [ { "type": "DecodedTestProbe", "speed": 2.5, "count": 3, "on": true, "tint": "#ff8000",
                          "offset": [1, 0, -1], "turn": [10, 45, 0], "label": "probe", "anchor": [0.5, 1],
                          "steps": [1, 2, 3], "part": "#part:DecodedTestPart", "object": "#part",
                          "onFire": [ { "call": "#part:DecodedTestPart.Ping" } ], "spawn": "templates/score_popup",
                          "enabled": false },
                        { "type": "SphereCollider", "isTrigger": true, "radius": 0.5, "center": [0, 1, 0] } ],
        "children": [ { "id": "part", "name": "Part", "active": false, "position": [0, 1, 0],
                        "components": [ { "type": "DecodedTestPart" } ],
                        "children": [ { "name": "Tip", "components": [ { "type": "DecodedTestProbe", "tint": [0.1, 0.2, 0.3],
                                                                       "object": "#holder" } ] } ] } ]
    })"},
    // Places another template: not decoded, its copies read from the document.
    {"templates/decoded_nest", R"({ "id": "nest", "children": [ { "template": "templates/decoded_probe", "position": [4, 0, 0] } ] })"},
};

// Two copies of the template in a fresh world, built as World::Instantiate builds them.
std::string TwoCopies(const JsonTemplate& t, bool fromDocument, std::vector<std::string>& owners) {
    World w;
    for (int k = 0; k < 2; ++k) {
        // The deferral ends with the loop body, so it is over for the first copy before the second
        // one is built.
        World::DeferActivation defer(w);
        GameObject* go = fromDocument ? t.BuildFromDocument(w, nullptr) : t.Build(w, nullptr);
        if (!go) return "no copy";
    }
    // The owner strings are gathered in world order and compared apart from the dump. Two copies
    // of decoded_probe give four entries, since both the holder and Tip carry a probe.
    for (const auto& o : w.Objects())
        if (auto* p = o->GetComponent<DecodedProbe>()) owners.push_back(p->onFire.owner);
    return StateDump::World(w).dump(1);
}

TEST(DecodedTemplate, CopiesAreThoseReadFromTheDocumentFieldForField) {
    auto data = MakeTestGameData(kTemplates);
    std::vector<std::string> names = {"templates/decoded_probe", "templates/decoded_nest"};
    // A file becomes a template name by dropping the data folder and the extension and using
    // forward slashes: ui/popup.json below templates turns into templates/ui/popup.
    for (const auto& f : std::filesystem::recursive_directory_iterator(std::string(STONEWOOD_SOURCE_DATA) + "/templates"))
        if (f.path().extension() == ".json")
            names.push_back("templates/" + std::filesystem::relative(f.path(), std::string(STONEWOOD_SOURCE_DATA) + "/templates")
                                               .replace_extension()
                                               .generic_string());
    int decoded = 0;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const auto& e = data->Template(name);
        ASSERT_TRUE(e.tmpl);
        // The message is built when the assertion fails, so one of the lists has an entry then:
        // the first required error is picked just when the other list is empty.
        ASSERT_TRUE(e.errors.empty() && e.requiredErrors.empty()) << (e.errors.empty() ? e.requiredErrors[0] : e.errors[0]);
        decoded += e.tmpl->decoded();
        std::vector<std::string> owners, documentOwners;
        const std::string copies = TwoCopies(*e.tmpl, false, owners);
        EXPECT_EQ(copies, TwoCopies(*e.tmpl, true, documentOwners));
        EXPECT_EQ(owners, documentOwners);
    }
    EXPECT_TRUE(data->Template("templates/decoded_probe").tmpl->decoded());
    EXPECT_FALSE(data->Template("templates/decoded_nest").tmpl->decoded());
    EXPECT_TRUE(data->Template("templates/pickup_gem").tmpl->decoded());
    // A floor on how many templates take the decoded path, without which the comparison above
    // would say little. The division rounds down: nine names ask for at least four.
    EXPECT_GE(decoded, static_cast<int>(names.size()) / 2);
}

TEST(DecodedTemplate, EachCopyBindsItsOwnPartsAndRunsAsPlaced) {
    SceneFixture f(R"({"objects": [ { "id": "host", "components": [ { "type": "DecodedTestProbe", "spawn": "templates/decoded_probe" } ] } ]})",
                   1, kTemplates);
    const TemplateRef& t = f.Get<DecodedProbe>("host")->spawn;
    ASSERT_TRUE(t);
    GameObject* a = f.world.Instantiate(*t, Vector3(0, 0, 0), Quaternion::identity());
    GameObject* b = f.world.Instantiate(*t, Vector3(5, 0, 0), Quaternion::identity());
    ASSERT_TRUE(a && b);
    auto* pa = a->GetComponent<DecodedProbe>();
    auto* pb = b->GetComponent<DecodedProbe>();
    ASSERT_TRUE(pa->part && pb->part);
    EXPECT_EQ(pa->part->gameObject()->transform()->parent(), a->transform());
    EXPECT_EQ(pb->part->gameObject()->transform()->parent(), b->transform());
    EXPECT_NE(a->id, b->id);
    // "enabled" and "active" in the template hold for its copies as well, here for the probe and
    // for its part.
    EXPECT_FALSE(pa->enabled());
    EXPECT_FALSE(pa->part->gameObject()->activeSelf());
    // Invoke is called directly, so it reaches Ping although the probe is disabled and the part
    // inactive.
    pb->onFire.Invoke();
    EXPECT_EQ(pb->part->pings, 1);
    EXPECT_EQ(pa->part->pings, 0);
}

}  // namespace
}  // namespace decoded_template_test
