/*
 * Decodes a template document once into a tree of objects, parts and fields, then builds copies of
 * that tree in a world. Decode gives up with null at the first thing it does not handle. Build
 * creates the objects parent first, while a Context made for that one copy keeps the current path,
 * the ids of the new objects and the references still to bind. References are bound last, since
 * one may name an object that comes later in the tree. The tree points into the document, which
 * must stay alive and unchanged while copies are built.
 */
#include "engine/data/DecodedTemplate.h"

#include <array>
#include <cstring>
#include <functional>
#include <utility>

#include "engine/core/Quaternion.h"
#include "engine/core/Vector3.h"
#include "engine/data/GameData.h"
#include "engine/data/LevelLoader.h"
#include "engine/reflect/Codecs.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

// A namespace of its own: files are compiled in batches, and helpers elsewhere share names.
namespace template_decoding {
namespace {

// find gives end() for a value that is not an object as well, so such a value yields null here and
// no exception.
const Json* MemberOf(const Json& j, const char* key) {
    auto it = j.find(key);
    return it == j.end() ? nullptr : &*it;
}

// The path segment the level loader gives an object: "children[2] \"Name\"", or for the root
// its shown name alone ("root" when it has none).
std::string ObjectSegment(const std::string& seg, const Json& j) {
    // A name that is a string wins over the id even when it is empty; the label is then seg alone.
    std::string label = seg, shown;
    const Json* name = MemberOf(j, "name");
    const Json* id = MemberOf(j, "id");
    if (name && name->is_string()) shown = name->get<std::string>();
    else if (id && id->is_string()) shown = id->get<std::string>();
    if (!shown.empty()) label += (label.empty() ? "" : " ") + ("\"" + shown + "\"");
    if (label.empty()) label = "root";
    return label;
}

// Reads a value once at decoding; any problem (there should be none in a template that read
// cleanly) leaves the value to be read with each copy.
class OnceContext : public ReadContext {
public:
    bool failed = false;
    void Error(const std::string&) override { failed = true; }
    void PushPath(const std::string&) override {}
    void PopPath() override {}
    // A reference can only be bound inside a copy, so a value that holds one cannot be read ahead.
    void ResolveLater(const std::string&, std::function<std::string(GameObject*, Component*)>) override { failed = true; }
    std::shared_ptr<const Asset> FindAsset(const std::string&, const std::string&) override {
        failed = true;
        return nullptr;
    }
    std::shared_ptr<const Template> FindTemplate(const std::string&) override {
        failed = true;
        return nullptr;
    }
    void ResolveCall(const std::string&, std::function<std::string(GameObject*, Component*, const std::string&)>) override {
        failed = true;
    }
};

// The context lives for this one read, so a failure in one value does not mark the next. After
// false, out may be half read.
template <class T>
bool ReadOnce(const Json& j, T& out) {
    OnceContext ctx;
    CodecFor<T>()->Read(j, &out, ctx);
    return !ctx.failed;
}

// The size of the plain value the codec writes whole, or 0 for any other kind.
size_t PlainSize(const FieldCodec* codec) {
    // Codecs are compared by address, which relies on CodecFor giving the same object for a type
    // each time. A type not listed here gets size 0, and its value is read anew for each copy.
    if (codec == CodecFor<float>()) return sizeof(float);
    if (codec == CodecFor<int>()) return sizeof(int);
    if (codec == CodecFor<bool>()) return sizeof(bool);
    if (codec == CodecFor<Vector3>()) return sizeof(Vector3);
    if (codec == CodecFor<Quaternion>()) return sizeof(Quaternion);
    if (codec == CodecFor<Color>()) return sizeof(Color);
    if (codec == CodecFor<std::array<float, 2>>()) return sizeof(std::array<float, 2>);
    if (codec == CodecFor<std::array<float, 3>>()) return sizeof(std::array<float, 3>);
    if (codec == CodecFor<std::array<float, 4>>()) return sizeof(std::array<float, 4>);
    return 0;
}

// Another kind of codec returns true with plainSize left at 0, which tells BuildObject to call the
// codec for each copy. False means that the read failed, and it ends the decoding.
bool DecodePlain(DecodedTemplate::Field& f) {
    const size_t size = PlainSize(f.info->codec);
    if (size == 0 || size > DecodedTemplate::kPlainBytes) return true;
    OnceContext ctx;
    f.info->codec->Read(*f.value, f.plain, ctx);
    if (ctx.failed) return false;
    // Set only after a read without errors, so a nonzero size means that plain holds the whole
    // value. It is at most kPlainBytes, 16, and so fits the narrow type.
    f.plainSize = static_cast<uint8_t>(size);
    return true;
}

// False from any depth travels up to Decode, which drops the whole tree, so a half-filled object
// is never built from. An object that places another template is refused at once.
bool DecodeObject(const Json& j, const std::string& seg, DecodedTemplate::Object& out) {
    if (!j.is_object() || j.contains("template")) return false;
    out.label = ObjectSegment(seg, j);
    out.createName = "GameObject";
    if (const Json* id = MemberOf(j, "id")) {
        if (!id->is_string()) return false;
        // The id is kept bare. BuildObject adds the copy's suffix, while references inside the
        // template are matched against this form.
        out.id = id->get<std::string>();
        out.createName = *out.id;
    }
    // The first letter of the key picks the member to fill, so a key added to this list needs that
    // choice changed too.
    for (const char* key : {"name", "tag"}) {
        const Json* v = MemberOf(j, key);
        if (!v) continue;
        if (!v->is_string()) return false;
        (key[0] == 'n' ? out.name : out.tag) = v->get<std::string>();
    }
    // A transform value read is written whole, so it is read once.
    if (const Json* v = MemberOf(j, "position")) {
        // emplace gives the optional a value to read into. Without the key it stays empty, and
        // BuildObject then leaves the new object's own position alone.
        if (!ReadOnce(*v, out.position.emplace())) return false;
    }
    if (const Json* v = MemberOf(j, "rotation")) {
        if (!ReadOnce(*v, out.rotation.emplace())) return false;
    }
    if (const Json* v = MemberOf(j, "scale")) {
        if (!ReadOnce(*v, out.scale.emplace())) return false;
    }
    if (const Json* v = MemberOf(j, "active")) {
        if (!v->is_boolean()) return false;
        out.active = v->get<bool>();
    }
    if (const Json* cs = MemberOf(j, "components")) {
        if (!cs->is_array()) return false;
        for (const Json& c : *cs) {
            if (!c.is_object()) return false;
            const Json* typeField = MemberOf(c, "type");
            if (!typeField || !typeField->is_string()) return false;
            DecodedTemplate::Part part;
            part.typeName = typeField->get<std::string>();
            // The type is found here once and its pointer kept, so building a copy needs no search
            // by name.
            part.type = TypeRegistry::Get().Find(part.typeName);
            if (!part.type || !part.type->isComponent) return false;
            for (auto& [key, value] : c.items()) {
                if (key == "type") continue;
                DecodedTemplate::Field f;
                // These point at the document's own key and value and are not copies.
                f.key = &key;
                f.value = &value;
                f.info = part.type->FindField(key);
                // The type's own fields are asked first, so a field that happens to be called
                // "enabled" is treated as a field. Otherwise that key is the component's switch,
                // marked by info staying null. A field with the State role ends the decoding.
                if (!f.info) {
                    if (key != "enabled" || !value.is_boolean()) return false;
                    f.enabled = value.get<bool>();
                } else if (f.info->role == FieldRole::State || !DecodePlain(f)) {
                    return false;
                }
                part.fields.push_back(f);
            }
            out.parts.push_back(std::move(part));
        }
    }
    if (const Json* ch = MemberOf(j, "children")) {
        if (!ch->is_array()) return false;
        for (size_t i = 0; i < ch->size(); ++i) {
            // The child is added before it is filled. The reference from back() holds during the
            // call, because the call grows only the child's own lists.
            out.children.emplace_back();
            if (!DecodeObject((*ch)[i], "children[" + std::to_string(i) + "]", out.children.back())) return false;
        }
    }
    return true;
}

}  // namespace
}  // namespace template_decoding

// What the codecs of one copy read through: the path (for the hooks that keep it), the assets
// and templates they name, and the references they leave until every object of the copy exists.
class DecodedTemplate::Context : public ReadContext {
public:
    Context(const std::string& file, GameData& data, std::vector<std::string>& errors, std::string suffix)
        : suffix(std::move(suffix)), m_file(file), m_data(data), m_errors(errors) {}

    const std::string suffix;  // "@copy"
    // Bare ids of this copy's objects, in the order built. The pointers lead into the decoded
    // tree, which outlives the context.
    std::vector<std::pair<const std::string*, GameObject*>> ids;

    void Error(const std::string& message) override { m_errors.push_back(Here() + ": " + message); }
    void PushPath(const std::string& segment) override {
        // The strings are kept and written over, so a deep path allocates once per copy at most.
        if (m_depth < m_path.size()) m_path[m_depth].assign(segment);
        else m_path.push_back(segment);
        ++m_depth;
    }
    // Only the depth drops; the string stays for the next push at this level. So m_depth is the
    // part of m_path in use, and its size is the deepest level reached.
    void PopPath() override { --m_depth; }
    // An index sticks to the segment before it: "points" and "[1]" give points[1], while "Body"
    // and "points" give Body > points.
    std::string Here() const override {
        std::string out = m_file + ": ";
        bool first = true;
        for (size_t k = 0; k < m_depth; ++k) {
            const std::string& seg = m_path[k];
            if (seg.empty()) continue;
            if (!first && seg[0] != '[') out += " > ";
            out += seg;
            first = false;
        }
        return out;
    }
    void ResolveLater(const std::string& refText, std::function<std::string(GameObject*, Component*)> bind) override {
        m_pending.push_back({refText, std::move(bind), {}});
    }
    void ResolveCall(const std::string& callText,
                     std::function<std::string(GameObject*, Component*, const std::string&)> bind) override {
        m_pending.push_back({callText, {}, std::move(bind)});
    }
    std::shared_ptr<const Asset> FindAsset(const std::string& kind, const std::string& name) override {
        // Checked before the search, so a malformed name is answered with its reason and not as a
        // missing asset.
        if (std::string why = GameData::CheckName(name); !why.empty()) {
            Error("asset name \"" + name + "\" " + why);
            return nullptr;
        }
        auto a = m_data.Assets().Find(kind, name);
        if (!a) Error("no " + kind + " asset \"" + name + "\"");
        return a;
    }
    std::shared_ptr<const Template> FindTemplate(const std::string& name) override {
        // rfind from position 0 tests only the start of the name. GameData::Template expects both
        // of these checks to be done already.
        if (name.rfind("templates/", 0) != 0 || !GameData::CheckName(name).empty()) {
            Error("expected \"templates/NAME\", got \"" + name + "\"");
            return nullptr;
        }
        const GameData::TemplateEntry& e = m_data.Template(name);
        // While a template is being checked its error lists are not final, so they are not judged
        // here. This is also where a cycle of templates ends.
        if (e.checking) return e.tmpl;
        if (!e.tmpl || !e.errors.empty() || !e.requiredErrors.empty()) {
            Error("template \"" + name + "\" does not load");
            return nullptr;
        }
        return e.tmpl;
    }

    // Binds the references in the order they were read, as the level loader does.
    void ResolveAll() {
        // A failed reference adds its error and the loop goes on to the next. Every path scope has
        // closed by now, so the messages quote the reference's text in place of a path.
        for (auto& p : m_pending) {
            GameObject* go;
            Component* comp;
            if (p.call) {
                // Split at the last dot: "#door:Hinge.Open" has it at 11, so Lookup gets
                // "#door:Hinge" and the bound function gets "Open". An empty method name is
                // refused.
                const auto dot = p.text.rfind('.');
                if (dot == std::string::npos || dot + 1 >= p.text.size() || p.text.size() < 2 || p.text[0] != '#') {
                    m_errors.push_back(m_file + ": expected a call \"#id:Type.Method\" or \"#id.Method\", got \"" + p.text + "\"");
                    continue;
                }
                if (!Lookup(p.text.substr(0, dot), go, comp)) continue;
                if (std::string err = p.call(go, comp, p.text.substr(dot + 1)); !err.empty())
                    m_errors.push_back(m_file + ": \"" + p.text + "\": " + err);
            } else {
                if (!Lookup(p.text, go, comp)) continue;
                if (std::string err = p.bind(go, comp); !err.empty()) m_errors.push_back(m_file + ": \"" + p.text + "\": " + err);
            }
        }
        m_pending.clear();
    }

private:
    // For "#door:Hinge" the colon is at 5, so the id is the 4 characters from 1, "door", and the
    // rest is the type. Without a colon, comp stays null and the result is still true.
    bool Lookup(const std::string& text, GameObject*& go, Component*& comp) {
        go = nullptr;
        comp = nullptr;
        if (text.size() < 2 || text[0] != '#') {
            m_errors.push_back(m_file + ": expected a reference \"#id\" or \"#id:Type\", got \"" + text + "\"");
            return false;
        }
        const auto colon = text.find(':');
        const std::string id = text.substr(1, colon == std::string::npos ? std::string::npos : colon - 1);
        // There is no early exit, so if an id occurs twice, the object built last is found.
        for (auto& [local, object] : ids)
            if (*local == id) go = object;
        if (!go) {
            m_errors.push_back(m_file + ": dangling reference \"" + text + "\"");
            return false;
        }
        if (colon == std::string::npos) return true;
        const std::string typeName = text.substr(colon + 1);
        const TypeInfo* type = TypeRegistry::Get().Find(typeName);
        // An unknown type and a type the object does not have end in the same message.
        comp = type && type->isComponent ? go->GetComponent(*type) : nullptr;
        if (!comp) {
            m_errors.push_back(m_file + ": \"" + text + "\": object \"" + go->name + "\" has no " + typeName);
            return false;
        }
        return true;
    }

    // One of the two functions is set, and ResolveAll tells a call from a plain reference by
    // testing call.
    struct Pending {
        std::string text;
        std::function<std::string(GameObject*, Component*)> bind;
        std::function<std::string(GameObject*, Component*, const std::string&)> call;
    };
    const std::string& m_file;
    GameData& m_data;
    std::vector<std::string>& m_errors;
    std::vector<std::string> m_path;
    size_t m_depth = 0;
    std::vector<Pending> m_pending;
};

std::unique_ptr<DecodedTemplate> DecodedTemplate::Decode(const Json& root, const std::string& fileName) {
    auto t = std::make_unique<DecodedTemplate>();
    t->m_file = fileName;
    if (!template_decoding::DecodeObject(root, "", t->m_root)) return nullptr;
    return t;
}

// Copy 7 turns the id "door" into "door@7", so copies differ in their ids while references inside
// the template still say "#door".
GameObject* DecodedTemplate::Build(World& world, GameData& data, Transform* parent, long long copy,
                                   std::vector<std::string>& errors) const {
    Context ctx(m_file, data, errors, "@" + std::to_string(copy));
    GameObject* go;
    {
        // The braces end the deferral once the whole tree stands, before any reference is bound.
        World::DeferActivation defer(world);
        go = BuildObject(m_root, parent, world, ctx);
    }
    ctx.ResolveAll();
    return go;
}

GameObject* DecodedTemplate::BuildObject(const Object& o, Transform* parent, World& world, Context& ctx) const {
    // Stays open until the function returns, so the children's paths nest under this label.
    PathScope at(ctx, o.label);
    GameObject* go = world.CreateObject(o.createName, parent);
    if (o.id) {
        go->id = *o.id + ctx.suffix;
        ctx.ids.emplace_back(&*o.id, go);
    }
    // In the order the level loader sets them.
    if (o.name) go->name = *o.name;
    if (o.tag) go->tag = *o.tag;
    Transform* t = go->transform();
    if (o.position) t->SetLocalPosition(*o.position);
    if (o.rotation) t->SetLocalRotation(*o.rotation);
    if (o.scale) t->SetLocalScale(*o.scale);
    if (o.active) go->SetActive(*o.active);
    for (const Part& part : o.parts) {
        Component* comp = go->AddComponent(*part.type);
        // Without a component there is nowhere to write, so its fields are skipped and the build
        // goes on.
        if (!comp) continue;
        PathScope p(ctx, part.typeName);
        for (const Field& f : part.fields) {
            if (!f.info) {
                comp->SetEnabled(f.enabled);
                continue;
            }
            void* field = f.info->access(static_cast<void*>(comp));
            if (f.plainSize) {
                // DecodePlain has already read this value, so neither the codec nor a path segment
                // is needed.
                std::memcpy(field, f.plain, f.plainSize);
                continue;
            }
            PathScope k(ctx, *f.key);
            f.info->codec->Read(*f.value, field, ctx);
        }
        // Comes after the component's last field, but before references are bound.
        comp->FieldsWritten();
    }
    for (const Object& child : o.children) BuildObject(child, t, world, ctx);
    return go;
}
