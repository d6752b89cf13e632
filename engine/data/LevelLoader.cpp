#include "engine/data/LevelLoader.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <deque>
#include <set>
#include <unordered_map>
#include <sstream>

#include "engine/core/DidYouMean.h"
#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/core/TextFile.h"
#include "engine/data/DecodedTemplate.h"
#include "engine/data/Schema.h"
#include "engine/reflect/Codecs.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/World.h"

namespace {

// ---------------------------------------------------------------- small helpers

// " (did you mean "X"?)" for the closest candidate, when one is close enough.
std::string Suggest(const std::string& word, const std::vector<std::string>& candidates) {
    return DidYouMean(word, candidates);
}

std::vector<std::string> FieldNames(const TypeInfo& t) {
    std::vector<std::string> out;
    // Names offered as suggestions for a mistyped field. State fields are left out because
    // ReadFields refuses them in level data.
    for (auto* f : t.AllFields())
        if (f->role == FieldRole::Config) out.push_back(f->name);
    return out;
}

std::vector<std::string> ComponentNames() {
    std::vector<std::string> out;
    // The registry also holds record types, which cannot be attached to an object, so they are not
    // suggested.
    for (auto* t : TypeRegistry::Get().All())
        if (t->isComponent) out.push_back(t->name);
    return out;
}

// The value under a key of an object, or null (also for a value that is no object): one search
// of the object's keys where `contains` and then `[]` would make two.
const Json* Member(const Json& j, const char* key) {
    if (!j.is_object()) return nullptr;
    auto it = j.find(key);
    // The pointer leads into the document itself and is good only while that document lives
    // unchanged.
    return it == j.end() ? nullptr : &*it;
}

std::string CheckId(const std::string& id) {
    if (id.empty()) return "an id cannot be empty";
    // These characters have a meaning in reference texts or made-up ids: '#' begins a reference,
    // ':' comes before a type name, '@' before a copy number. A dot is allowed, which is why
    // ResolveAll looks for the last dot of a call and not the first.
    for (char ch : id)
        if (ch == '#' || ch == ':' || ch == '@' || ch == '"' || std::isspace(static_cast<unsigned char>(ch)))
            return "an id cannot contain '" + std::string(1, ch) + "'";
    return "";
}

// Per-world numbering of template copies, so each copy's ids are its own: "pickup@3".
// One count for every template of the world: two templates whose objects share an id (every
// pickup template's root is "pickup") would otherwise give two live copies the same id.
struct TemplateCopyCounters {
    long long next = 0;  // never wraps round within a run
};
long long NextCopy(World& w) {
    auto* c = w.GetService<TemplateCopyCounters>();
    if (!c) {
        w.SetService(std::make_shared<TemplateCopyCounters>());
        c = w.GetService<TemplateCopyCounters>();
    }
    return ++c->next;
}

// ---------------------------------------------------------------- the loader

// Where in the files a value was read: its line and column, the id of the object it belongs to
// (the nearest one that has an id) and, for a generated file, what wrote that object.
// The object being read: its id as the file names it (or its parent's) and what made it. Kept
// once per load (LoadState::originStore) and pointed at by every value read below it, so that
// keeping a place costs no copies of the texts.
struct ObjectOrigin {
    std::string id, source;
};

struct Place {
    const JsonPositions* positions = nullptr;
    const Json* json = nullptr;
    const ObjectOrigin* origin = nullptr;

    // " (line 12, column 5, object #p.hall, made by scripts/levelgen/levels/green_valley.py:24)"
    std::string Tail() const {
        std::string out = positions ? positions->Describe(json) : "";
        auto add = [&out](const std::string& part) { out += (out.empty() ? "" : ", ") + part; };
        if (origin && !origin->id.empty()) add("object #" + origin->id);
        if (origin && !origin->source.empty()) add("made by " + origin->source);
        return out.empty() ? "" : " (" + out + ")";
    }
};

struct Pending {
    std::string text;
    std::string where;
    Place place;
    std::function<std::string(GameObject*, Component*)> bind;
    std::function<std::string(GameObject*, Component*, const std::string&)> callBind;
};

// One id space: a file, or one copy of a template.
struct Scope {
    struct Named {
        GameObject* go;
        std::string where;  // for the message when the id comes again
    };
    std::map<std::string, Named> ids;
    // Ids of placements whose template could not be placed: references to them (and to their
    // inner objects) are not reported again as dangling.
    std::set<std::string> broken;
    std::vector<Pending> pending;
    bool isTemplate = false;
};

// What all the nested readers of one load share.
struct LoadState {
    GameData& data;
    World& world;
    std::vector<std::string>& errors;
    std::vector<std::pair<Component*, std::string>> built;  // for the required-reference check
    std::set<std::string> reportedTemplates;
    bool reportedAssets = false;
    int depth = 0;
    size_t objects = 0;
    std::vector<std::string> chain;  // the templates being placed, outermost first
    bool tooMany = false;            // the object cap was hit (and said so)
    std::string rootFile;            // the file the load began with, for the cap's message
    std::unordered_map<const Component*, Place> origins;  // where each built component was read
    std::shared_ptr<std::deque<ObjectOrigin>> originStore = std::make_shared<std::deque<ObjectOrigin>>();
};

std::string ChainText(const std::vector<std::string>& chain) {
    std::string out;
    for (auto& t : chain) out += (out.empty() ? "" : " > ") + t;
    return out;
}

using Naming = std::function<std::string(const std::string& localId)>;

class Loader : public ReadContext {
public:
    Loader(LoadState& s, std::string file, Scope& scope) : st(s), m_file(std::move(file)), m_scope(scope) {}

    LoadState& st;
    // Turns an id as written into the id the object carries in the world. Placements and spawned
    // copies replace it to keep their ids apart.
    Naming naming = [](const std::string& id) { return id; };
    // Ids of a placed template, also reachable from the file that places it ("rock1.sensor").
    Scope* exportScope = nullptr;
    std::string exportPrefix;

    // ReadContext
    void Error(const std::string& message) override { ErrorAt(Where(), message); }
    void PushPath(const std::string& segment) override {
        const Json* at = m_next ? m_next : Step(m_json.empty() ? nullptr : m_json.back(), segment);
        m_next = nullptr;
        m_path.push_back(segment);
        m_json.push_back(at);
    }
    void PopPath() override {
        m_path.pop_back();
        m_json.pop_back();
    }
    std::string Here() const override { return m_file + ": " + Where(); }
    void ResolveLater(const std::string& refText, std::function<std::string(GameObject*, Component*)> bind) override {
        m_scope.pending.push_back({refText, Where(), CurrentPlace(), std::move(bind), {}});
    }
    void ResolveCall(const std::string& callText,
                     std::function<std::string(GameObject*, Component*, const std::string&)> bind) override {
        m_scope.pending.push_back({callText, Where(), CurrentPlace(), {}, std::move(bind)});
    }
    std::shared_ptr<const Asset> FindAsset(const std::string& kind, const std::string& name) override;
    std::shared_ptr<const Template> FindTemplate(const std::string& name) override;

    void ErrorAt(const std::string& where, const std::string& message) { ErrorAt(where, message, CurrentPlace()); }
    void ErrorAt(const std::string& where, const std::string& message, const Place& place) {
        st.errors.push_back(m_file + ": " + (where.empty() ? "" : where + ": ") + message + place.Tail());
    }
    Place CurrentPlace() const {
        Place p;
        p.positions = m_positions;
        p.json = m_json.empty() ? nullptr : m_json.back();
        if (!m_frames.empty()) p.origin = m_frames.back();
        return p;
    }
    // The value a path segment leads to inside `from`: a key of an object or "[N]" of a list.
    // Segments that name no part of the document (labels) keep the value where it was.
    static const Json* Step(const Json* from, const std::string& segment) {
        if (!from) return nullptr;
        if (from->is_array() && segment.size() > 2 && segment.front() == '[' && segment.back() == ']') {
            size_t n = 0;
            for (size_t i = 1; i + 1 < segment.size(); ++i) {
                if (!std::isdigit(static_cast<unsigned char>(segment[i]))) return from;
                n = n * 10 + static_cast<size_t>(segment[i] - '0');
                if (n > from->size()) return from;
            }
            return n < from->size() ? &(*from)[n] : from;
        }
        if (from->is_object()) {
            auto it = from->find(segment);
            if (it != from->end()) return &*it;
        }
        return from;
    }
    // The next segment pushed stands for this value (an object or component read by the loader).
    void NextAt(const Json* value) { m_next = value; }
    void SetPositions(const JsonPositions* positions) { m_positions = positions; }
    // The object being read: its id as the file names it (or its parent's) and what made it.
    using Frame = const ObjectOrigin*;
    void PushFrame(const Json& j) {
        Frame up = m_frames.empty() ? nullptr : m_frames.back();
        const Json* id = Member(j, "id");
        const Json* src = Member(j, "source");
        const bool ownId = id && id->is_string() && CheckId(id->get<std::string>()).empty();
        const bool ownSource = src && src->is_string();
        if (!ownId && !ownSource) {
            m_frames.push_back(up);
            return;
        }
        ObjectOrigin& f = st.originStore->emplace_back(up ? *up : ObjectOrigin{});
        if (ownId) f.id = naming(id->get<std::string>());
        if (ownSource) f.source = src->get<std::string>();
        m_frames.push_back(&f);
    }
    struct FrameScope {
        FrameScope(Loader& l, const Json& j) : loader(l) { loader.PushFrame(j); }
        ~FrameScope() { loader.m_frames.pop_back(); }
        Loader& loader;
    };
    std::string Where() const {
        std::string out;
        for (auto& seg : m_path) {
            if (seg.empty()) continue;
            if (!out.empty() && seg[0] != '[') out += " > ";
            out += seg;
        }
        return out;
    }
    void SetPath(std::vector<std::string> p) {
        m_path = std::move(p);
        m_json.assign(m_path.size(), nullptr);
    }
    void SetFrames(std::vector<Frame> f) { m_frames = std::move(f); }
    const std::vector<Frame>& frames() const { return m_frames; }

    // `fileRoot`: the root object of a template file, which may also carry "$schema".
    GameObject* BuildObject(const Json& j, Transform* parent, const std::string& seg, bool labelled = true,
                            bool fileRoot = false);
    void ResolveAll();
    void CheckRequired();
    void CheckRequiredFields(const TypeInfo& type, Component* comp);

private:
    GameObject* BuildPlacement(const Json& j, Transform* parent);
    void CheckSource(const Json& j);
    void MarkBroken(const Json& j);
    void ReadTransform(const Json& j, GameObject* go);
    void RegisterId(const Json& j, GameObject* go, bool isPlacementRoot);
    void ReadComponent(const Json& j, GameObject* go, size_t index);
    void ReadFields(Component* comp, const TypeInfo& type, const Json& entry, bool isOverride);
    const GameData::TemplateEntry* NamedTemplate(const std::string& name);
    bool ReportTemplateErrors(const std::string& name, const GameData::TemplateEntry& e, bool withRequired);
    bool Lookup(const std::string& targetText, const std::string& where, const Place& place, GameObject*& go, Component*& comp);

    std::string m_file;
    Scope& m_scope;
    std::vector<std::string> m_path;
    std::vector<const Json*> m_json;  // the value each segment of the path stands for, if known
    const Json* m_next = nullptr;
    const JsonPositions* m_positions = nullptr;
    std::vector<Frame> m_frames;
};

// The name is checked before any lookup. A null result always comes with an error line, so the
// caller need not add one.
std::shared_ptr<const Asset> Loader::FindAsset(const std::string& kind, const std::string& name) {
    std::string why = GameData::CheckName(name);
    if (!why.empty()) {
        Error("asset name \"" + name + "\" " + why);
        return nullptr;
    }
    // Errors of the asset table itself are added once per load, at the first lookup with a valid
    // name. A level that uses no assets is not refused for them.
    if (!st.reportedAssets) {
        st.reportedAssets = true;
        for (auto& e : st.data.AssetErrors()) st.errors.push_back(e);
    }
    auto a = st.data.Assets().Find(kind, name);
    if (!a) Error("no " + kind + " asset \"" + name + "\" in " + st.data.DisplayName("assets.json"));
    return a;
}

bool Loader::ReportTemplateErrors(const std::string& name, const GameData::TemplateEntry& e, bool withRequired) {
    bool bad = !e.tmpl || !e.errors.empty() || (withRequired && !e.requiredErrors.empty());
    if (!bad) return false;
    if (!e.tmpl) {
        // A misspelt name gets the nearest template of the folder.
        std::string hint;
        if (!e.errors.empty() && e.errors.front().rfind("no file ", 0) == 0) hint = Suggest(name, SchemaNamesOf(st.data).templates);
        Error("template \"" + name + "\": " + (e.errors.empty() ? std::string("cannot be read") : e.errors.front()) + hint);
        return true;
    }
    Error("template \"" + name + "\" does not load");
    // The template's own lines once per load, however often it is named.
    if (st.reportedTemplates.insert(name).second)
        for (auto& l : e.errors) st.errors.push_back(l);
    if (withRequired && st.reportedTemplates.insert(name + " (required)").second)
        for (auto& l : e.requiredErrors) st.errors.push_back(l);
    return true;
}

// The entry of a template named in level data; null (and the error) when the text is no
// template name.
const GameData::TemplateEntry* Loader::NamedTemplate(const std::string& name) {
    // With start position 0, rfind can match only at the very beginning, so this is a prefix test
    // that does not search the rest.
    if (name.rfind("templates/", 0) != 0) {
        Error("expected \"templates/NAME\", got \"" + name + "\"");
        return nullptr;
    }
    std::string why = GameData::CheckName(name);
    if (!why.empty()) {
        Error("template name \"" + name + "\" " + why);
        return nullptr;
    }
    return &st.data.Template(name);
}

std::shared_ptr<const Template> Loader::FindTemplate(const std::string& name) {
    const GameData::TemplateEntry* found = NamedTemplate(name);
    if (!found) return nullptr;
    const auto& e = *found;
    // ReadTemplate stores tmpl before it builds its trial copy, so a field naming the template
    // under check finds a pointer here. Its error lists are still being filled and say nothing
    // final yet.
    if (e.checking) return e.tmpl;  // refers to itself, directly or not: fine for a field
    // Instantiated at run time as it is, so it must be complete on its own.
    if (ReportTemplateErrors(name, e, true)) return nullptr;
    return e.tmpl;
}

// Gives the object its world id and enters the written id in the scope. A missing id is no error;
// a bad one is reported and not registered.
void Loader::RegisterId(const Json& j, GameObject* go, bool isPlacementRoot) {
    const Json* vp = Member(j, "id");
    if (!vp) return;
    // Taken before "id" joins the path, so a duplicate is reported at the two objects and not at
    // their id keys.
    const std::string here = Where();
    PathScope p(*this, "id");
    const Json& v = *vp;
    if (!v.is_string()) return Error("expected an id text, got " + JsonTypeName(v));
    std::string id = v.get<std::string>();
    std::string why = CheckId(id);
    if (!why.empty()) return Error(why + ": \"" + id + "\"");
    // For "sensor" in a template placed as "rock1" in a scene, the object's id becomes
    // "rock1.sensor", the template's scope gets "sensor", and the placing file's scope gets
    // "rock1.sensor" through exportScope.
    go->id = naming(id);
    auto add = [&](Scope& s, const std::string& key) {
        // try_emplace leaves an existing entry alone: the first object keeps the id, and the
        // message can still say where it is.
        auto [it, added] = s.ids.try_emplace(key, Scope::Named{go, here});
        if (!added) ErrorAt(here, "duplicate id \"" + key + "\" (also at " + it->second.where + ")");
    };
    add(m_scope, id);
    // Exporting goes one level up. Ids of a template placed inside another land in the scope of
    // that other one, and the id given to the inner placement itself is not passed on.
    if (exportScope && !isPlacementRoot) add(*exportScope, exportPrefix + id);
}

// Each key is applied only when present. For a placed template this runs twice on the same object,
// first with the template's root and then with the placement, so the placement changes just what
// it names.
void Loader::ReadTransform(const Json& j, GameObject* go) {
    if (const Json* v = Member(j, "name")) {
        PathScope p(*this, "name");
        if (v->is_string()) go->name = v->get<std::string>();
        else Error("expected text, got " + JsonTypeName(*v));
    }
    if (const Json* v = Member(j, "tag")) {
        PathScope p(*this, "tag");
        if (v->is_string()) go->tag = v->get<std::string>();
        else Error("expected text, got " + JsonTypeName(*v));
    }
    if (const Json* pj = Member(j, "position")) {
        PathScope p(*this, "position");
        // Starts from the present value, so whatever the codec leaves unwritten keeps it.
        Vector3 v = go->transform()->localPosition();
        CodecFor<Vector3>()->Read(*pj, &v, *this);
        // Written as a negated "within the limit" because comparisons with NaN are false: a NaN
        // coordinate is refused too, where a test for "greater than" would let it through.
        if (!(std::fabs(v.x) <= Mathf::WorldLimit && std::fabs(v.y) <= Mathf::WorldLimit && std::fabs(v.z) <= Mathf::WorldLimit))
            Error("is beyond the edge of the world (" + FormatNumber(Mathf::WorldLimit) + " on each axis)");
        go->transform()->SetLocalPosition(v);
    }
    if (const Json* rj = Member(j, "rotation")) {
        PathScope p(*this, "rotation");
        Quaternion q = go->transform()->localRotation();
        CodecFor<Quaternion>()->Read(*rj, &q, *this);
        go->transform()->SetLocalRotation(q);
    }
    if (const Json* sj = Member(j, "scale")) {
        PathScope p(*this, "scale");
        Vector3 v = go->transform()->localScale();
        CodecFor<Vector3>()->Read(*sj, &v, *this);
        go->transform()->SetLocalScale(v);
    }
    if (const Json* v = Member(j, "active")) {
        PathScope p(*this, "active");
        if (v->is_boolean()) go->SetActive(v->get<bool>());
        else Error("expected bool, got " + JsonTypeName(*v));
    }
}

// Builds the path segment shown in messages, such as children[2] "door". The name is preferred,
// then the id, then the template; an object with no segment and none of these is called "root".
static std::string ObjectLabel(const std::string& seg, const Json& j) {
    std::string label = seg;
    std::string shown;
    if (j.is_object()) {
        const Json* name = Member(j, "name");
        const Json* id = Member(j, "id");
        const Json* tmpl = Member(j, "template");
        if (name && name->is_string()) shown = name->get<std::string>();
        else if (id && id->is_string()) shown = id->get<std::string>();
        else if (tmpl && tmpl->is_string()) shown = tmpl->get<std::string>();
    }
    if (!shown.empty()) label += (label.empty() ? "" : " ") + ("\"" + shown + "\"");
    if (label.empty()) label = "root";
    return label;
}

GameObject* Loader::BuildObject(const Json& j, Transform* parent, const std::string& seg, bool labelled, bool fileRoot) {
    NextAt(&j);
    PathScope scope(*this, labelled ? ObjectLabel(seg, j) : "");
    FrameScope frame(*this, j);
    if (!j.is_object()) {
        Error("expected an object, got " + JsonTypeName(j));
        return nullptr;
    }
    CheckSource(j);
    if (j.contains("template")) return BuildPlacement(j, parent);

    static const std::vector<std::string> keys = {"id", "name", "tag", "active", "position", "rotation",
                                                  "scale", "components", "children", "source"};
    for (auto& [k, v] : j.items()) {
        // A template file's root may name the schema an editor checks it against, and carry a
        // note for its readers.
        if ((k == "$schema" || k == "$comment") && fileRoot && v.is_string()) continue;
        if (std::find(keys.begin(), keys.end(), k) == keys.end())
            Error("unknown key \"" + k + "\"" + Suggest(k, keys));
    }

    if (++st.objects > LevelLoader::kMaxObjects) {
        if (!st.tooMany)
            st.errors.push_back(st.rootFile + ": " + Where() + ": makes more than " + std::to_string(LevelLoader::kMaxObjects) + " objects" +
                  (st.chain.empty() ? std::string() : ", through the templates " + ChainText(st.chain)));
        st.tooMany = true;
        return nullptr;
    }
    std::string name = "GameObject";
    if (const Json* id = Member(j, "id"); id && id->is_string()) name = id->get<std::string>();
    GameObject* go = st.world.CreateObject(name, parent);
    RegisterId(j, go, false);
    ReadTransform(j, go);

    if (const Json* csp = Member(j, "components")) {
        const Json& cs = *csp;
        if (!cs.is_array()) {
            PathScope p(*this, "components");
            Error("expected a list of components, got " + JsonTypeName(cs));
        } else {
            for (size_t i = 0; i < cs.size(); ++i) ReadComponent(cs[i], go, i);
        }
    }
    if (const Json* chp = Member(j, "children")) {
        const Json& ch = *chp;
        if (!ch.is_array()) {
            PathScope p(*this, "children");
            Error("expected a list of objects, got " + JsonTypeName(ch));
        } else {
            for (size_t i = 0; i < ch.size(); ++i)
                BuildObject(ch[i], go->transform(), "children[" + std::to_string(i) + "]");
        }
    }
    return go;
}

// "source" names what wrote the object (a generator's module and line), for error messages.
void Loader::CheckSource(const Json& j) {
    const Json* src = Member(j, "source");
    if (!src || src->is_string()) return;
    PathScope p(*this, "source");
    Error("expected text, got " + JsonTypeName(*src));
}

void Loader::ReadComponent(const Json& c, GameObject* go, size_t index) {
    std::string seg = "components[" + std::to_string(index) + "]";
    if (!c.is_object()) {
        NextAt(&c);
        PathScope p(*this, seg);
        return Error("expected a component { \"type\": ... }, got " + JsonTypeName(c));
    }
    const Json* typeField = Member(c, "type");
    if (!typeField || !typeField->is_string()) {
        NextAt(&c);
        PathScope p(*this, seg);
        return Error("a component needs \"type\": \"TypeName\"");
    }
    std::string typeName = typeField->get<std::string>();
    const TypeInfo* type = TypeRegistry::Get().Find(typeName);
    if (!type || !type->isComponent) {
        NextAt(typeField);
        PathScope p(*this, seg);
        if (type) return Error("\"" + typeName + "\" is a record type, not a component");
        return Error("unknown component type \"" + typeName + "\"" + Suggest(typeName, ComponentNames()));
    }
    Component* comp = go->AddComponent(*type);
    if (!comp) return;
    NextAt(&c);
    PathScope p(*this, typeName);
    st.built.push_back({comp, Where()});
    st.origins[comp] = CurrentPlace();
    ReadFields(comp, *type, c, false);
}

void Loader::ReadFields(Component* comp, const TypeInfo& type, const Json& entry, bool isOverride) {
    if (!entry.is_object()) return Error("expected an object of fields, got " + JsonTypeName(entry));
    for (auto& [key, value] : entry.items()) {
        if (key == "type" && !isOverride) continue;
        NextAt(&value);  // known here: no search of the object for it
        PathScope p(*this, key);
        const FieldInfo* fi = type.FindField(key);
        if (!fi) {
            if (key == "enabled") {
                if (value.is_boolean()) comp->SetEnabled(value.get<bool>());
                else Error("expected bool, got " + JsonTypeName(value));
                continue;
            }
            Error("unknown field" + Suggest(key, FieldNames(type)));
            continue;
        }
        if (fi->role == FieldRole::State) {
            Error("runtime state, not settable in level data");
            continue;
        }
        fi->codec->Read(value, fi->access(static_cast<void*>(comp)), *this);
        CheckFieldRange(*fi, value, *this);
    }
    comp->FieldsWritten();
}

GameObject* Loader::BuildPlacement(const Json& j, Transform* parent) {
    static const std::vector<std::string> keys = {"template", "id", "name", "tag", "active",
                                                  "position", "rotation", "scale", "override", "source"};
    for (auto& [k, v] : j.items())
        if (std::find(keys.begin(), keys.end(), k) == keys.end())
            Error("unknown key \"" + k + "\"" + Suggest(k, keys));

    const GameData::TemplateEntry* found = nullptr;
    std::string name;
    {
        const Json& tv = j["template"];
        PathScope tp(*this, "template");
        if (!tv.is_string()) {
            Error("expected \"templates/NAME\", got " + JsonTypeName(tv));
            return nullptr;
        }
        name = tv.get<std::string>();
        found = NamedTemplate(name);
        if (!found) {
            MarkBroken(j);
            return nullptr;
        }
        if (found->checking) {
            Error("template \"" + name + "\" places itself");
            return nullptr;
        }
        if (st.depth > LevelLoader::kMaxTemplateDepth) {
            Error("templates placed more than " + std::to_string(LevelLoader::kMaxTemplateDepth) + " deep: " +
                  ChainText(st.chain) + " > " + name);
            return nullptr;
        }
        if (st.tooMany) return nullptr;
        // Required references may be filled by this placement's overrides: checked below, on the
        // placed copy.
        if (ReportTemplateErrors(name, *found, false)) {
            MarkBroken(j);
            return nullptr;
        }
    }
    const auto& entry = *found;

    // The template's own ids: "rock1.sensor" for a placement with an id, "sensor@2" without.
    std::string placementId;
    if (j.contains("id") && j["id"].is_string() && CheckId(j["id"].get<std::string>()).empty())
        placementId = j["id"].get<std::string>();
    Naming inner;
    std::string localRoot;
    if (entry.tmpl->doc().is_object() && entry.tmpl->doc().contains("id") && entry.tmpl->doc()["id"].is_string())
        localRoot = entry.tmpl->doc()["id"].get<std::string>();
    if (!placementId.empty()) {
        std::string outer = naming(placementId);
        inner = [outer, localRoot](const std::string& id) { return id == localRoot ? outer : outer + "." + id; };
    } else {
        const long long n = NextCopy(st.world);
        Naming outerNaming = naming;
        inner = [outerNaming, n](const std::string& id) { return outerNaming(id) + "@" + std::to_string(n); };
    }

    Scope local;
    local.isTemplate = true;
    Loader sub(st, entry.tmpl->fileName(), local);
    sub.naming = inner;
    sub.SetPath(m_path);
    sub.SetFrames(m_frames);
    sub.SetPositions(&entry.tmpl->positions());
    if (!placementId.empty()) {
        sub.exportScope = &m_scope;
        sub.exportPrefix = placementId + ".";
    }
    ++st.depth;
    st.chain.push_back(name);
    // The root's own label is the placement's, already on the path.
    GameObject* go = sub.BuildObject(entry.tmpl->doc(), parent, "", false, true);
    st.chain.pop_back();
    --st.depth;
    sub.ResolveAll();
    if (!go) return nullptr;

    RegisterId(j, go, true);
    ReadTransform(j, go);
    if (j.contains("override")) {
        PathScope op(*this, "override");
        const Json& ov = j["override"];
        if (!ov.is_object()) {
            Error("expected { \"ComponentType\": { fields } }, got " + JsonTypeName(ov));
        } else {
            for (auto& [typeName, fields] : ov.items()) {
                PathScope cp(*this, typeName);
                const TypeInfo* type = TypeRegistry::Get().Find(typeName);
                if (!type || !type->isComponent) {
                    Error("unknown component type \"" + typeName + "\"" + Suggest(typeName, ComponentNames()));
                    continue;
                }
                Component* comp = go->GetComponent(*type);
                if (!comp) {
                    Error("the template's root object has no " + typeName);
                    continue;
                }
                ReadFields(comp, *comp->type(), fields, true);
            }
        }
    }
    return go;
}

void Loader::MarkBroken(const Json& j) {
    if (const Json* id = Member(j, "id"); id && id->is_string()) m_scope.broken.insert(id->get<std::string>());
}

bool Loader::Lookup(const std::string& targetText, const std::string& where, const Place& place, GameObject*& go, Component*& comp) {
    go = nullptr;
    comp = nullptr;
    if (targetText.size() < 2 || targetText[0] != '#') {
        ErrorAt(where, "expected a reference \"#id\" or \"#id:Type\", got \"" + targetText + "\"", place);
        return false;
    }
    std::string body = targetText.substr(1);
    std::string id = body, typeName;
    auto colon = body.find(':');
    if (colon != std::string::npos) {
        id = body.substr(0, colon);
        typeName = body.substr(colon + 1);
    }
    auto it = m_scope.ids.find(id);
    if (it == m_scope.ids.end()) {
        // Its placement already failed with an error of its own.
        for (const std::string& b : m_scope.broken)
            if (id == b || id.rfind(b + ".", 0) == 0) return false;
        std::vector<std::string> known;
        for (auto& [k, v] : m_scope.ids) known.push_back(k);
        ErrorAt(where, "dangling reference \"" + targetText + "\": no object with id \"" + id + "\" in this " +
                           (m_scope.isTemplate ? "template" : "file") + Suggest(id, known), place);
        return false;
    }
    go = it->second.go;
    if (!typeName.empty()) {
        const TypeInfo* type = TypeRegistry::Get().Find(typeName);
        if (!type || !type->isComponent) {
            ErrorAt(where, "\"" + targetText + "\": unknown component type \"" + typeName + "\"" +
                               Suggest(typeName, ComponentNames()), place);
            return false;
        }
        comp = go->GetComponent(*type);
        if (!comp) {
            ErrorAt(where, "\"" + targetText + "\": object \"" + go->name + "\" has no " + typeName, place);
            return false;
        }
    }
    return true;
}

void Loader::ResolveAll() {
    auto pending = std::move(m_scope.pending);
    m_scope.pending.clear();
    for (auto& p : pending) {
        GameObject* go;
        Component* comp;
        if (p.callBind) {
            // "#id:Type.Method" or "#id.Method": the method follows the last dot.
            auto dot = p.text.rfind('.');
            if (dot == std::string::npos || dot + 1 >= p.text.size() || p.text.size() < 2 || p.text[0] != '#') {
                ErrorAt(p.where, "expected a call \"#id:Type.Method\" or \"#id.Method\", got \"" + p.text + "\"", p.place);
                continue;
            }
            if (!Lookup(p.text.substr(0, dot), p.where, p.place, go, comp)) continue;
            std::string err = p.callBind(go, comp, p.text.substr(dot + 1));
            if (!err.empty()) ErrorAt(p.where, "\"" + p.text + "\": " + err, p.place);
        } else {
            if (!Lookup(p.text, p.where, p.place, go, comp)) continue;
            std::string err = p.bind(go, comp);
            if (!err.empty()) ErrorAt(p.where, "\"" + p.text + "\": " + err, p.place);
        }
    }
}

// The fields base type first, as AllFields lists them, without building that list for every
// component of every copy.
void Loader::CheckRequiredFields(const TypeInfo& type, Component* comp) {
    if (const TypeInfo* base = type.Base()) CheckRequiredFields(*base, comp);
    for (const FieldInfo& fi : type.fields) {
        if (fi.role != FieldRole::Config) continue;
        PathScope p(*this, fi.name);
        void* field = fi.access(static_cast<void*>(comp));
        if (fi.required && fi.codec->IsEmpty(field)) Error("missing required reference");
        // Asked for each config field, whether or not the field itself is marked required.
        fi.codec->CheckRequired(field, *this);
    }
}

void Loader::CheckRequired() {
    auto saved = m_path;
    auto savedJson = m_json;
    auto savedFrames = m_frames;
    auto savedPositions = m_positions;
    for (auto& [comp, where] : st.built) {
        if (!comp->type()) continue;
        m_path = {where};
        m_json = {nullptr};
        m_frames.clear();
        if (auto o = st.origins.find(comp); o != st.origins.end()) {
            m_json = {o->second.json};
            m_frames = {o->second.origin};
            m_positions = o->second.positions;
        }
        CheckRequiredFields(*comp->type(), comp);
        for (const TypeInfo* ti = comp->type(); ti; ti = ti->Base())
            for (const ComponentCheck& c : ti->checks) {
                std::string problem = c.check(comp);
                if (problem.empty()) continue;
                PathScope p(*this, c.field);
                Error(problem);
            }
    }
    m_path = saved;
    m_json = savedJson;
    m_frames = savedFrames;
    m_positions = savedPositions;
}

// Hooks that call each other round in a circle (a button whose click clicks itself, delayed
// events that run each other): found among the calls this load bound, through the methods that
// say which hook of theirs they run. At run time such a hook refuses to be entered again; the
// level is refused before that, with the circle named.
void ReportHookCycles(LoadState& st) {
    struct Hook {
        Component* comp;
        const FieldInfo* field;
        std::string where;
        std::string Name() const { return comp->gameObject()->Path() + " " + comp->TypeName() + "." + field->name; }
    };
    std::vector<Hook> hooks;
    std::map<std::pair<const Object*, std::string>, size_t> index;
    for (auto& [comp, where] : st.built)
        for (const FieldInfo* f : comp->type()->AllFields())
            if (f->Kind() == "hook") {
                index[{comp, f->name}] = hooks.size();
                hooks.push_back({comp, f, where});
            }
    if (hooks.empty()) return;
    std::vector<std::vector<size_t>> next(hooks.size());
    for (size_t i = 0; i < hooks.size(); ++i) {
        auto* hook = static_cast<const EventHook*>(hooks[i].field->access(hooks[i].comp));
        for (const HookCall& c : hook->calls) {
            const Object* target = c.target.get();
            if (!target || !c.method) continue;
            for (const std::string& fired : c.method->fires)
                if (auto it = index.find({target, fired}); it != index.end()) next[i].push_back(it->second);
        }
    }
    // Depth first, without recursion (the calls may run long); a hook met again while it is on
    // the current path closes a circle. Each circle is told once.
    enum : char { kNew, kOnPath, kDone };
    std::vector<char> state(hooks.size(), kNew);
    std::vector<size_t> path, edge;
    for (size_t start = 0; start < hooks.size(); ++start) {
        if (state[start] != kNew) continue;
        path = {start};
        edge = {0};
        state[start] = kOnPath;
        while (!path.empty()) {
            size_t at = path.back();
            if (edge.back() == next[at].size()) {
                state[at] = kDone;
                path.pop_back();
                edge.pop_back();
                continue;
            }
            size_t to = next[at][edge.back()++];
            if (state[to] == kNew) {
                state[to] = kOnPath;
                path.push_back(to);
                edge.push_back(0);
            } else if (state[to] == kOnPath) {
                std::string circle;
                auto from = std::find(path.begin(), path.end(), to);
                for (auto it = from; it != path.end(); ++it) circle += hooks[*it].Name() + " > ";
                circle += hooks[to].Name();
                auto origin = st.origins.find(hooks[to].comp);
                st.errors.push_back(st.rootFile + ": " + hooks[to].where + " > " + hooks[to].field->name +
                                    ": hooks call each other round in a circle: " + circle +
                                    (origin == st.origins.end() ? std::string() : origin->second.Tail()));
            }
        }
    }
}

// Reads a whole scene document into the world (deferred activation). Returns the roots.
std::vector<GameObject*> BuildScene(World& world, GameData& data, const Json& doc, const std::string& file,
                                    std::vector<std::string>& errors, const JsonPositions* positions) {
    std::vector<GameObject*> roots;
    LoadState st{data, world, errors, {}, {}, false, 0, 0, {}, false, file, {}, std::make_shared<std::deque<ObjectOrigin>>()};
    Scope scope;
    Loader L(st, file, scope);
    L.SetPositions(positions);
    if (!doc.is_object() || !doc.contains("objects")) {
        L.Error("expected a scene {\"objects\": [...]}");
        return roots;
    }
    for (auto& [k, v] : doc.items())
        if (k != "objects" && k != "$schema" && k != "$comment") L.Error("unknown key \"" + k + "\"" + Suggest(k, {"objects"}));
    const Json& objs = doc["objects"];
    if (!objs.is_array()) {
        PathScope p(L, "objects");
        L.Error("expected a list of objects, got " + JsonTypeName(objs));
        return roots;
    }
    {
        World::DeferActivation defer(world);
        for (size_t i = 0; i < objs.size(); ++i)
            if (GameObject* go = L.BuildObject(objs[i], nullptr, "objects[" + std::to_string(i) + "]"))
                roots.push_back(go);
    }
    L.ResolveAll();
    L.CheckRequired();
    ReportHookCycles(st);
    return roots;
}

// Reads one template root into the world (deferred activation).
GameObject* BuildTemplate(World& world, GameData& data, const Json& doc, const std::string& file, const Naming& naming,
                          std::vector<std::string>& errors, std::vector<std::string>* requiredErrors,
                          Transform* parent, const JsonPositions* positions) {
    LoadState st{data, world, errors, {}, {}, false, 0, 0, {}, false, file, {}, std::make_shared<std::deque<ObjectOrigin>>()};
    Scope scope;
    scope.isTemplate = true;
    Loader L(st, file, scope);
    L.naming = naming;
    L.SetPositions(positions);
    GameObject* go;
    {
        World::DeferActivation defer(world);
        go = L.BuildObject(doc, parent, "", true, true);
    }
    L.ResolveAll();
    if (world.staging()) ReportHookCycles(st);  // checked with the template, not at every copy
    if (requiredErrors) {
        LoadState rst{data, world, *requiredErrors, st.built, {}, false, 0, 0, {}, false, file, st.origins, st.originStore};
        Loader R(rst, file, scope);
        R.CheckRequired();
    } else {
        L.CheckRequired();
    }
    return go;
}

bool ReadText(const std::string& path, std::string& text, std::string& why) {
    return ReadTextFile(path, kMaxLevelFileBytes, text, why) == TextFileResult::Read;
}

}  // namespace

// ---------------------------------------------------------------- JsonTemplate

JsonTemplate::JsonTemplate(std::weak_ptr<GameData> data, std::string fileName, Json doc, JsonPositions positions)
    : m_data(std::move(data)), m_file(std::move(fileName)), m_doc(std::move(doc)), m_positions(std::move(positions)) {}

JsonTemplate::~JsonTemplate() = default;

bool JsonTemplate::decoded() const {
    if (m_decodable && !m_decodeTried) {
        m_decodeTried = true;
        m_decoded = DecodedTemplate::Decode(m_doc, m_file);
    }
    return m_decoded != nullptr;
}

GameObject* JsonTemplate::Build(World& world, Transform* parent) const {
    if (!decoded()) return BuildFromDocument(world, parent);
    auto data = m_data.lock();
    if (!data) {
        Diag::Error("template \"" + name + "\": its game data is gone");
        return nullptr;
    }
    std::vector<std::string> errors;
    GameObject* go = m_decoded->Build(world, *data, parent, NextCopy(world), errors);
    for (auto& e : errors) Diag::Error(e);
    return go;
}

GameObject* JsonTemplate::BuildFromDocument(World& world, Transform* parent) const {
    auto data = m_data.lock();
    if (!data) {
        Diag::Error("template \"" + name + "\": its game data is gone");
        return nullptr;
    }
    const long long n = NextCopy(world);
    std::vector<std::string> errors;
    GameObject* go = BuildTemplate(
        world, *data, m_doc, m_file, [n](const std::string& id) { return id + "@" + std::to_string(n); }, errors,
        nullptr, parent, &m_positions);
    // Templates are checked when first named, so this only reports what slipped past.
    for (auto& e : errors) Diag::Error(e);
    return go;
}

// ---------------------------------------------------------------- entry points

namespace {

// A level file's document; a file that is no JSON gets its one error line.
bool ParseFile(const std::string& text, const std::string& fileName, Json& doc, std::vector<std::string>& errors,
               JsonPositions* positions = nullptr) {
    std::string err;
    if (ParseLevelJson(text, doc, err, positions)) return true;
    errors.push_back(fileName + ": " + err);
    return false;
}

// A template file holds one root object.
bool OneRootObject(const Json& doc, const std::string& fileName, std::vector<std::string>& errors) {
    if (doc.is_object()) return true;
    errors.push_back(fileName + ": expected one root object, got " + JsonTypeName(doc));
    return false;
}

// Ids as written: a file checked on its own.
std::string OwnId(const std::string& id) { return id; }

std::vector<LevelLoader::SceneCheck>& SceneChecks() {
    static std::vector<LevelLoader::SceneCheck> checks;
    return checks;
}

std::vector<std::string> CheckSceneDocument(GameData& data, const Json& doc, const std::string& fileName,
                                            const JsonPositions* positions) {
    std::vector<std::string> errors;
    World scratch(World::Staging{});  // checked by building it for real, out of sight
    BuildScene(scratch, data, doc, fileName, errors, positions);
    // What a run would refuse once the scene stands, so that a check and a run agree.
    if (errors.empty())
        for (const auto& check : SceneChecks())
            if (std::string problem = check(scratch); !problem.empty()) errors.push_back(fileName + ": " + problem);
    return errors;
}

std::vector<std::string> CheckTemplateDocument(GameData& data, const Json& doc, const std::string& fileName,
                                               const JsonPositions* positions) {
    std::vector<std::string> errors;
    if (!OneRootObject(doc, fileName, errors)) return errors;
    World scratch(World::Staging{});
    BuildTemplate(scratch, data, doc, fileName, OwnId, errors, nullptr, nullptr, positions);
    return errors;
}

// The errors of a file that has some, checked once more with the place of every value known, so
// that each line names its line and column. (Finding the places costs a tenth of a load, which
// a file without errors need not pay.)
std::vector<std::string> LocatedErrors(GameData& data, const std::string& text, const std::string& fileName, bool scene) {
    std::vector<std::string> errors;
    Json doc;
    JsonPositions positions;
    if (!ParseFile(text, fileName, doc, errors, &positions)) return errors;
    return scene ? CheckSceneDocument(data, doc, fileName, &positions) : CheckTemplateDocument(data, doc, fileName, &positions);
}

}  // namespace

namespace LevelLoader {

bool AddSceneCheck(SceneCheck check) {
    SceneChecks().push_back(std::move(check));
    return true;
}

std::vector<std::string> CheckScene(GameData& data, const std::string& text, const std::string& fileName) {
    std::vector<std::string> errors;
    Json doc;
    if (!ParseFile(text, fileName, doc, errors)) return errors;
    errors = CheckSceneDocument(data, doc, fileName, nullptr);
    return errors.empty() ? errors : LocatedErrors(data, text, fileName, true);
}

SceneLoadResult LoadScene(World& world, GameData& data, const std::string& text, const std::string& fileName,
                          const std::function<void()>& beforeBuild) {
    SceneLoadResult r;
    Json doc;
    if (!ParseFile(text, fileName, doc, r.errors)) return r;

    // The level is built once, out of sight; only a level that reads cleanly moves into the world.
    // Template copies without an id are numbered per world, so the staging world counts on from
    // the live world's numbers.
    auto staging = std::make_unique<World>(World::Staging{});
    const auto* counted = world.GetService<TemplateCopyCounters>();
    const long long countedBefore = counted ? counted->next : 0;
    if (counted) staging->SetService(std::make_shared<TemplateCopyCounters>(*counted));
    std::vector<GameObject*> roots = BuildScene(*staging, data, doc, fileName, r.errors, nullptr);
    if (!r.ok()) {
        staging.reset();
        r.errors = LocatedErrors(data, text, fileName, true);
        return r;
    }

    if (beforeBuild) beforeBuild();
    counted = world.GetService<TemplateCopyCounters>();
    if ((counted ? counted->next : 0) == countedBefore) {
        world.AdoptObjects(*staging);
        if (const auto* staged = staging->GetService<TemplateCopyCounters>()) {
            if (auto* live = world.GetService<TemplateCopyCounters>()) *live = *staged;
            else if (staged->next != 0) world.SetService(std::make_shared<TemplateCopyCounters>(*staged));
        }
        r.roots = std::move(roots);
    } else {
        // The old scene's last handlers placed template copies of their own, so the staged copies'
        // numbers are taken: build it again where it belongs.
        staging.reset();
        r.roots = BuildScene(world, data, doc, fileName, r.errors, nullptr);
    }
    staging.reset();
    world.Activate(r.roots);
    return r;
}

std::vector<std::string> CheckTemplate(GameData& data, const std::string& text, const std::string& fileName) {
    std::vector<std::string> errors;
    Json doc;
    if (!ParseFile(text, fileName, doc, errors)) return errors;
    errors = CheckTemplateDocument(data, doc, fileName, nullptr);
    return errors.empty() ? errors : LocatedErrors(data, text, fileName, false);
}

void ReadTemplate(GameData& data, const std::string& name, GameData::TemplateEntry& entry) {
    const std::string rel = name + ".json";
    const std::string file = data.DisplayName(rel);
    std::string text, err;
    if (!data.ReadFile(rel, text, err)) {
        entry.errors.push_back(err);
        return;
    }
    Json doc;
    JsonPositions positions;
    if (!ParseFile(text, file, doc, entry.errors, &positions) || !OneRootObject(doc, file, entry.errors)) return;
    entry.tmpl = std::make_shared<JsonTemplate>(data.weak_from_this(), file, std::move(doc), std::move(positions));
    entry.tmpl->name = name.substr(std::string("templates/").size());
    World scratch(World::Staging{});
    BuildTemplate(scratch, data, entry.tmpl->doc(), file, OwnId, entry.errors, &entry.requiredErrors, nullptr,
                  &entry.tmpl->positions());
    if (entry.errors.empty() && entry.requiredErrors.empty()) entry.tmpl->AllowDecoding();
}

std::vector<std::string> CheckFile(GameData& data, const std::string& path) {
    std::vector<std::string> errors;
    std::string text;
    std::string why;
    if (!ReadText(path, text, why)) {
        errors.push_back(path + ": cannot read the file (" + why + ")");
        return errors;
    }
    Json doc;
    if (!ParseFile(text, path, doc, errors)) return errors;
    std::string base = std::filesystem::path(path).filename().string();
    if (base == "build.json") {
        GameData other(std::filesystem::path(path).parent_path(), std::filesystem::path(path).parent_path().string());
        for (auto& e : other.BuildListErrors()) errors.push_back(e);
        for (auto& s : other.BuildList()) {
            std::string t, e;
            if (!other.ReadFile("scenes/" + s + ".json", t, e)) errors.push_back(path + ": scene \"" + s + "\": " + e);
        }
        return errors;
    }
    if (base == "assets.json") {
        // Parsed again with positions, so that each error names the asset's line.
        JsonPositions positions;
        Json located;
        if (!ParseFile(text, path, located, errors, &positions)) return errors;
        if (located.is_object() && located.contains("$schema")) located.erase("$schema");
        AssetDb db;
        return db.Load(located, path, [&positions](const Json& value) { return positions.Describe(&value); });
    }
    const bool scene = doc.is_object() && doc.contains("objects");
    errors = scene ? CheckSceneDocument(data, doc, path, nullptr) : CheckTemplateDocument(data, doc, path, nullptr);
    return errors.empty() ? errors : LocatedErrors(data, text, path, scene);
}

}  // namespace LevelLoader
