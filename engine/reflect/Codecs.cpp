/*
 * Turns level JSON into C++ fields and back, and describes the accepted values as JSON Schema. A
 * record is read key by key: the field's codec fills it, then its registered range is checked.
 * Errors go to the ReadContext under the path kept by PathScope, and reading goes on with the next
 * key. References and hook calls are only checked for form, then finished by callbacks handed to
 * the context; CheckRequired walks the result after that. Schemas share ctx.defs, where an
 * enumeration, reference target or record is defined once and then pointed to.
 */
#include "engine/reflect/Codecs.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <optional>
#include <regex>

#include "engine/core/DataPath.h"
#include "engine/core/DidYouMean.h"
#include "engine/core/Format.h"

// Follows "got" in error messages. It gives the value itself for null, bools, numbers and strings,
// and the kind for lists and objects, which keeps their contents out of the message.
std::string JsonTypeName(const Json& j) {
    switch (j.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::boolean: return j.get<bool>() ? "true" : "false";
        case Json::value_t::number_integer: return std::to_string(j.get<long long>());
        case Json::value_t::number_unsigned: return std::to_string(j.get<unsigned long long>());
        case Json::value_t::number_float: return FormatNumber(j.get<double>());
        case Json::value_t::string: return "\"" + j.get<std::string>() + "\"";
        case Json::value_t::array: return "a list";
        case Json::value_t::object: return "an object";
        default: return "an unknown value";
    }
}

// An id "door" with a component of type Hinge gives "#door:Hinge". An object without an id is
// given by its path with no '#' put in front, while CheckText takes only text that starts with
// one.
std::string RefText(const GameObject* go, const Component* c) {
    if (!go) return "";
    std::string base = go->id.empty() ? go->Path() : "#" + go->id;
    if (c) base += ":" + c->TypeName();
    return base;
}

// Looks at the JSON value, not the stored field, and only reports: RecordCodecBase::Read calls it
// after the codec has written the field, so a number out of range stays there beside the error.
// Both ends are allowed: with a minimum of 0, 0 passes and -0.5 is reported.
void CheckFieldRange(const FieldInfo& field, const Json& value, ReadContext& ctx) {
    if (!field.min && !field.max) return;
    auto check = [&](const Json& v) {
        if (!v.is_number()) return;
        double d = v.get<double>();
        if (field.min && d < *field.min) ctx.Error(FormatNumber(d) + " is below the minimum " + FormatNumber(*field.min));
        else if (field.max && d > *field.max) ctx.Error(FormatNumber(d) + " is above the maximum " + FormatNumber(*field.max));
    };
    if (value.is_array()) {
        for (size_t i = 0; i < value.size(); ++i) {
            PathScope p(ctx, "[" + std::to_string(i) + "]");
            check(value[i]);
        }
    } else {
        check(value);
    }
}

namespace {
// Whole numbers in full (a level designer typed them so), others as usual.
std::string NumberText(double v) {
    // The cast is defined only for values that fit long long (up to about 9.2e18), hence the
    // bound. Infinity fails it and NaN fails the first test, so both go to FormatNumber.
    if (std::floor(v) == v && std::fabs(v) < 1e18) return std::to_string(static_cast<long long>(v));
    return FormatNumber(v);
}
}  // namespace

// Call it before narrowing a number to int or float, since casting a value out of range is
// undefined. 2000000 as a float with " at [1]" gives "2000000 at [1] is beyond the range of level
// numbers (-1000000 to 1000000)"; 1000000 itself passes.
std::string LevelNumberProblem(double v, bool whole, const std::string& where) {
    const double limit = whole ? kLevelIntLimit : kLevelFloatLimit;
    if (std::fabs(v) <= limit) return "";  // NaN fails this too
    return NumberText(v) + where + " is beyond the range of level numbers (" + NumberText(-limit) + " to " + NumberText(limit) + ")";
}

Json IntSchema() { return {{"type", "integer"}, {"minimum", -kLevelIntLimit}, {"maximum", kLevelIntLimit}}; }

Json FloatSchema() { return {{"type", "number"}, {"minimum", -kLevelFloatLimit}, {"maximum", kLevelFloatLimit}}; }

Json codec::AssetNameSchema(const std::string& kind, SchemaContext& ctx) {
    if (!ctx.names) return {{"type", {"string", "null"}}, {"pattern", DataPathPattern("")}};
    Json names = Json::array();
    // A kind without assets leaves null as the one accepted value.
    if (auto it = ctx.names->assets.find(kind); it != ctx.names->assets.end())
        for (auto& n : it->second) names.push_back(n);
    names.push_back(nullptr);
    return {{"enum", names}};
}

namespace {

// Narrows the numbers of a schema (or of its list's items) to a field's registered range.
void ApplyRange(Json& s, const std::optional<double>& lo, const std::optional<double>& hi) {
    // A field's range can narrow the schema but not widen it: a minimum of 0 replaces
    // FloatSchema's -1000000, while one of -5000000 leaves it in place.
    if (s.contains("type") && (s["type"] == "integer" || s["type"] == "number")) {
        if (lo) s["minimum"] = s.contains("minimum") ? std::max(s["minimum"].get<double>(), *lo) : *lo;
        if (hi) s["maximum"] = s.contains("maximum") ? std::min(s["maximum"].get<double>(), *hi) : *hi;
    } else if (s.contains("items")) {
        // Goes down through lists of lists to their numbers. A schema with neither a number type
        // nor "items", such as a "$ref" or ColorCodec's "oneOf", stays as it is.
        ApplyRange(s["items"], lo, hi);
    }
}

}  // namespace

Json FieldSchema(const std::string& owner, const FieldInfo& field, SchemaContext& ctx) {
    const std::string name = owner + "." + field.name + ": " + (field.doc.empty() ? "" : field.doc + "; ");
    // The empty schema accepts every value, so "not" of it accepts none. The field stays listed
    // with its description, yet level data that sets it fails, as it does in
    // RecordCodecBase::Read.
    if (field.role == FieldRole::State)
        return {{"description", name + "runtime state (" + field.codec->Summary() + "), shown in state dumps; not settable in level data"},
                {"readOnly", true},
                {"not", Json::object()}};
    Json s = field.codec->Schema(ctx);
    std::string desc = name + field.codec->Summary();
    if (field.min || field.max) {
        ApplyRange(s, field.min, field.max);
        if (field.min && field.max) desc += ", " + FormatNumber(*field.min) + " to " + FormatNumber(*field.max);
        else if (field.min) desc += ", at least " + FormatNumber(*field.min);
        else desc += ", at most " + FormatNumber(*field.max);
    }
    // Reference, template and asset schemas let null through, so it is shut out here. That the key
    // is present at all is demanded by the "required" list in RecordSchema; both are needed.
    if (field.required) {
        s["not"] = {{"type", "null"}};
        desc += "; required";
    }
    s["description"] = desc;
    return s;
}

Json RecordSchema(const TypeInfo& type, SchemaContext& ctx) {
    Json props = Json::object();
    Json required = Json::array();
    for (const FieldInfo* fi : type.AllFields()) {
        props[fi->name] = FieldSchema(type.name, *fi, ctx);
        // State fields are left out because their schema accepts no value: requiring one would
        // leave no record that passes.
        if (fi->required && fi->role == FieldRole::Config) required.push_back(fi->name);
    }
    Json def = {{"type", "object"}, {"description", type.name + " record"}, {"additionalProperties", false}, {"properties", props}};
    if (!required.empty()) def["required"] = required;
    return def;
}

static std::string EnumSummary(const EnumDesc& d) {
    std::string names;
    for (auto& [n, v] : d.values) names += (names.empty() ? "" : ", ") + n + " (" + std::to_string(v) + ")";
    return d.name + ": one of " + names + ", by name or number";
}

// Definitions are keyed by plain type name here and in RecordCodecBase::Schema, so an enumeration
// and a record must not share a name: the second to ask would be pointed at the other's
// definition.
Json EnumSchema(const EnumDesc& d, SchemaContext& ctx) {
    if (!ctx.defs.contains(d.name)) {
        Json names = Json::array(), nums = Json::array();
        for (auto& [n, v] : d.values) {
            names.push_back(n);
            nums.push_back(v);
        }
        ctx.defs[d.name] = {{"description", EnumSummary(d)},
                            {"oneOf", Json::array({{{"enum", names}}, {{"enum", nums}}})}};
    }
    return {{"$ref", "#/$defs/" + d.name}};
}

namespace codec {

void BoolCodec::Read(const Json& j, void* f, ReadContext& ctx) const {
    if (!j.is_boolean()) return ctx.Error("expected bool, got " + JsonTypeName(j));
    *static_cast<bool*>(f) = j.get<bool>();
}

void IntCodec::Read(const Json& j, void* f, ReadContext& ctx) const {
    // 3.0 counts as the whole number 3, while 3.5 falls through to the error.
    if (j.is_number_integer() || j.is_number_unsigned() || (j.is_number_float() && std::floor(j.get<double>()) == j.get<double>())) {
        const double d = j.is_number_unsigned() ? static_cast<double>(j.get<unsigned long long>()) : j.get<double>();
        // The limit of 1e9 lies inside int, so the cast after this check cannot overflow.
        if (std::string problem = LevelNumberProblem(d, true); !problem.empty()) return ctx.Error(problem);
        *static_cast<int*>(f) = static_cast<int>(d);
        return;
    }
    ctx.Error("expected int, got " + JsonTypeName(j));
}

void FloatCodec::Read(const Json& j, void* f, ReadContext& ctx) const {
    if (!j.is_number()) return ctx.Error("expected float, got " + JsonTypeName(j));
    double d = j.get<double>();
    if (std::string problem = LevelNumberProblem(d, false); !problem.empty()) return ctx.Error(problem);
    *static_cast<float*>(f) = static_cast<float>(d);
}

Json FloatCodec::Write(const void* f) const {
    float v = *static_cast<const float*>(f);
    if (!std::isfinite(v)) return nullptr;
    // Shortest text that reads back as the same float, so dumps stay readable.
    return std::stod(FormatNumber(static_cast<double>(v))) == static_cast<double>(v) ? Json(std::stod(FormatNumber(v))) : Json(v);
}

void StringCodec::Read(const Json& j, void* f, ReadContext& ctx) const {
    if (!j.is_string()) return ctx.Error("expected string, got " + JsonTypeName(j));
    *static_cast<std::string*>(f) = j.get<std::string>();
}

// Reports the first problem and stops. out needs room for maxN values and may be partly written on
// false, so callers read into a local array and copy it to the field only on true. Entries past
// the end of a shorter list are not touched, which gives ColorCodec its default alpha.
static bool ReadFloats(const Json& j, float* out, size_t minN, size_t maxN, const char* what, ReadContext& ctx) {
    if (!j.is_array() || j.size() < minN || j.size() > maxN) {
        ctx.Error(std::string("expected ") + what + ", got " + JsonTypeName(j));
        return false;
    }
    for (size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number()) {
            ctx.Error(std::string("expected ") + what + ", got " + JsonTypeName(j[i]) + " at [" + std::to_string(i) + "]");
            return false;
        }
        if (std::string problem = LevelNumberProblem(j[i].get<double>(), false, " at [" + std::to_string(i) + "]"); !problem.empty()) {
            ctx.Error(problem);
            return false;
        }
        out[i] = j[i].get<float>();
    }
    return true;
}

// Takes the number the formatted text spells, not the float widened to double, which brings extra
// digits: 0.1f widened starts 0.10000000149.
static Json Num(float v) { return std::stod(FormatNumber(static_cast<double>(v))); }

void Vector3Codec::Read(const Json& j, void* f, ReadContext& ctx) const {
    float v[3];
    if (ReadFloats(j, v, 3, 3, "[x, y, z]", ctx)) *static_cast<Vector3*>(f) = {v[0], v[1], v[2]};
}
Json Vector3Codec::Write(const void* f) const {
    auto& v = *static_cast<const Vector3*>(f);
    return Json::array({Num(v.x), Num(v.y), Num(v.z)});
}
Json Vector3Codec::Schema(SchemaContext&) const {
    return {{"type", "array"}, {"items", FloatSchema()}, {"minItems", 3}, {"maxItems", 3}};
}

void QuaternionCodec::Read(const Json& j, void* f, ReadContext& ctx) const {
    float v[3];
    if (ReadFloats(j, v, 3, 3, "Euler degrees [x, y, z]", ctx)) *static_cast<Quaternion*>(f) = Quaternion::Euler(v[0], v[1], v[2]);
}
Json QuaternionCodec::Write(const void* f) const {
    // Many angle triples describe one rotation, so the numbers written may differ from those read:
    // 370 degrees about an axis ends up just where 10 does.
    Vector3 e = static_cast<const Quaternion*>(f)->eulerAngles();
    return Json::array({Num(e.x), Num(e.y), Num(e.z)});
}
Json QuaternionCodec::Schema(SchemaContext&) const {
    return {{"type", "array"}, {"items", FloatSchema()}, {"minItems", 3}, {"maxItems", 3}};
}

void ColorCodec::Read(const Json& j, void* f, ReadContext& ctx) const {
    auto* c = static_cast<Color*>(f);
    if (j.is_string()) {
        // Built once, as compiling a regex is slow. regex_match must match the whole string, so it
        // needs no anchors; the pattern in Schema has them because JSON Schema patterns search
        // within the text.
        static const std::regex hex("#([0-9a-fA-F]{6})([0-9a-fA-F]{2})?");
        std::smatch m;
        std::string s = j.get<std::string>();
        if (!std::regex_match(s, m, hex)) return ctx.Error("expected colour \"#RRGGBB\", got " + JsonTypeName(j));
        // "#FF8000" gives 0xFF8000, from which the shifts pick 255, 128 and 0, so r, g and b
        // become 1, about 0.502 and 0. "#FF800080" also sets alpha to about 0.502; without the
        // last two digits it is 1.
        unsigned long rgb = std::stoul(m[1].str(), nullptr, 16);
        c->r = static_cast<float>((rgb >> 16) & 255) / 255.0f;
        c->g = static_cast<float>((rgb >> 8) & 255) / 255.0f;
        c->b = static_cast<float>(rgb & 255) / 255.0f;
        c->a = m[2].matched ? static_cast<float>(std::stoul(m[2].str(), nullptr, 16)) / 255.0f : 1.0f;
        return;
    }
    float v[4] = {1, 1, 1, 1};
    if (!ReadFloats(j, v, 3, 4, "colour [r, g, b] or [r, g, b, a]", ctx)) return;
    // The colour is assigned only once every number has passed, so a bad list leaves the field as
    // it was.
    for (size_t i = 0; i < j.size(); ++i)
        if (!(v[i] >= 0 && v[i] <= 1))
            return ctx.Error("colour value " + FormatNumber(v[i]) + " at [" + std::to_string(i) + "] is outside 0 .. 1");
    *c = {v[0], v[1], v[2], v[3]};
}
Json ColorCodec::Write(const void* f) const {
    auto& c = *static_cast<const Color*>(f);
    return Json::array({Num(c.r), Num(c.g), Num(c.b), Num(c.a)});
}
Json ColorCodec::Schema(SchemaContext&) const {
    return {{"oneOf", Json::array({{{"type", "string"}, {"pattern", "^#([0-9a-fA-F]{6})([0-9a-fA-F]{2})?$"}},
                                   {{"type", "array"}, {"items", {{"type", "number"}, {"minimum", 0}, {"maximum", 1}}},
                                    {"minItems", 3}, {"maxItems", 4}}})}};
}

// Every number stays within the int limit, written whole or not: the argument may go to an int
// parameter either way, and the schema (like JSON itself) cannot tell 1e6 from 1000000.
static bool ArgFromJson(const Json& j, Arg& out) {
    // 5 becomes an int and 5.0 a float. The unsigned test has to come first, because
    // is_number_integer is true for unsigned numbers too: read as long long, 18446744073709551615
    // would turn into -1 and pass the limit.
    if (j.is_boolean()) out = j.get<bool>();
    else if (j.is_number_unsigned()) {
        if (!LevelNumberProblem(static_cast<double>(j.get<unsigned long long>()), true).empty()) return false;
        out = static_cast<int>(j.get<unsigned long long>());
    } else if (j.is_number_integer()) {
        if (!LevelNumberProblem(static_cast<double>(j.get<long long>()), true).empty()) return false;
        out = static_cast<int>(j.get<long long>());
    } else if (j.is_number_float()) {
        if (!LevelNumberProblem(j.get<double>(), true).empty()) return false;
        out = j.get<float>();
    }
    else if (j.is_string()) out = j.get<std::string>();
    else return false;
    return true;
}

static Json ArgToJson(const Arg& a) {
    if (auto* b = std::get_if<bool>(&a)) return *b;
    if (auto* i = std::get_if<int>(&a)) return *i;
    if (auto* f = std::get_if<float>(&a)) return Num(*f);
    if (auto* s = std::get_if<std::string>(&a)) return *s;
    return nullptr;
}

void HookCodec::Read(const Json& j, void* f, ReadContext& ctx) const {
    auto* hook = static_cast<EventHook*>(f);
    hook->calls.clear();
    hook->owner = ctx.Here();
    if (j.is_null()) return;
    if (!j.is_array()) return ctx.Error("expected a list of calls, got " + JsonTypeName(j));
    // Sized once, up front, because the callbacks below keep pointers to the entries: growing the
    // list could move them and leave the pointers dangling. For the same reason the list must not
    // be resized or destroyed before the callbacks have run.
    hook->calls.resize(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
        PathScope p(ctx, "[" + std::to_string(i) + "]");
        const Json& c = j[i];
        if (!c.is_object() || !c.contains("call") || !c["call"].is_string()) {
            ctx.Error("expected { \"call\": \"#id:Type.Method\" }, got " + JsonTypeName(c));
            // The refused entry stays in the list unfilled, so the indices of the others still
            // match the JSON.
            continue;
        }
        for (auto& [k, v] : c.items())
            if (k != "call" && k != "arg") ctx.Error("unknown key \"" + k + "\" in a call");
        HookCall* call = &hook->calls[i];
        call->text = c["call"].get<std::string>();
        bool hasArg = c.contains("arg");
        if (hasArg && !ArgFromJson(c["arg"], call->arg)) {
            // For a number, ArgFromJson fails only on the limit, so asking LevelNumberProblem
            // again does give a text.
            if (c["arg"].is_number()) ctx.Error("arg " + LevelNumberProblem(c["arg"].get<double>(), true));
            else ctx.Error("arg must be a bool, number or string, got " + JsonTypeName(c["arg"]));
            continue;
        }
        // Returns the problem, or "" when the call is good. comp is null for a call on the object
        // itself, as in "#id.SetActive"; the method is then looked up in the registered GameObject
        // type.
        ctx.ResolveCall(call->text, [call, hasArg](GameObject* go, Component* comp, const std::string& method) -> std::string {
            const TypeInfo* type = comp ? comp->type() : TypeRegistry::Get().Find("GameObject");
            const MethodInfo* m = type ? type->FindMethod(method) : nullptr;
            if (!m) return "unknown method \"" + method + "\" on " + (type ? type->name : std::string("?"));
            if (std::string problem = m->ArgProblem(call->arg, hasArg); !problem.empty()) return problem;
            // Set only after the checks, so a refused call gets neither a method nor a target.
            call->method = m;
            if (comp) call->target = Ref<Object>(comp);
            else call->target = Ref<Object>(go);
            return "";
        });
    }
}

// Writes the text as it was read, not one built from the target, so a call that could not be
// resolved shows up too.
Json HookCodec::Write(const void* f) const {
    Json out = Json::array();
    for (auto& c : static_cast<const EventHook*>(f)->calls) {
        Json e = {{"call", c.text}};
        if (!std::holds_alternative<std::monostate>(c.arg)) e["arg"] = ArgToJson(c.arg);
        out.push_back(e);
    }
    return out;
}

Json HookCodec::Schema(SchemaContext&) const { return {{"$ref", "#/$defs/EventHook"}}; }

void TemplateCodec::Read(const Json& j, void* f, ReadContext& ctx) const {
    auto* t = static_cast<TemplateRef*>(f);
    t->ptr.reset();
    if (j.is_null()) return;
    if (!j.is_string()) return ctx.Error("expected \"templates/NAME\", got " + JsonTypeName(j));
    t->ptr = ctx.FindTemplate(j.get<std::string>());
}
Json TemplateCodec::Write(const void* f) const {
    auto& t = *static_cast<const TemplateRef*>(f);
    return t ? Json("templates/" + t->name) : Json(nullptr);
}
Json TemplateCodec::Schema(SchemaContext& ctx) const {
    if (!ctx.names) return {{"type", {"string", "null"}}, {"pattern", DataPathPattern("templates/")}};
    Json names = Json::array();
    for (auto& n : ctx.names->templates) names.push_back(n);
    // null means no template; FieldSchema shuts it out again for a required field.
    names.push_back(nullptr);
    return {{"enum", names}};
}

// Stores a value in out only when the enumeration has it; on false out is untouched. Names must
// match exactly, case included.
bool EnumCodecBase::ReadInt(const Json& j, int& out, ReadContext& ctx) const {
    if (j.is_number_integer() || j.is_number_unsigned()) {
        // Numbers beyond int would wrap round onto some value that exists.
        if (j.is_number_unsigned() ? j.get<unsigned long long>() > INT32_MAX
                                   : (j.get<long long>() < INT32_MIN || j.get<long long>() > INT32_MAX)) {
            // 4294967297, which is 2 to the 32nd plus 1, would become 1 as an int, so it is
            // refused before the cast.
            ctx.Error("no " + desc.name + " value " + JsonTypeName(j));
            return false;
        }
        out = static_cast<int>(j.get<long long>());
        if (!desc.NameOf(out)) {
            ctx.Error("no " + desc.name + " value " + std::to_string(out));
            return false;
        }
        return true;
    }
    if (j.is_string()) {
        for (auto& [n, v] : desc.values)
            if (n == j.get<std::string>()) {
                out = v;
                return true;
            }
        std::string names;
        for (auto& [n, v] : desc.values) names += (names.empty() ? "" : ", ") + n;
        ctx.Error("unknown " + desc.name + " " + JsonTypeName(j) + " (one of " + names + ")");
        return false;
    }
    ctx.Error("expected " + desc.name + " name or number, got " + JsonTypeName(j));
    return false;
}

// A value without a name is written as its number, so a dump still shows what the field holds.
Json EnumCodecBase::WriteInt(int v) const {
    if (auto* n = desc.NameOf(v)) return *n;
    return v;
}

Json EnumCodecBase::Schema(SchemaContext& ctx) const { return EnumSchema(desc, ctx); }

std::string EnumCodecBase::Summary() const { return EnumSummary(desc); }

// For a target Door with a derived SlidingDoor the pattern takes "#id", "#id:Door" and
// "#id:SlidingDoor". The definition is kept under "ref.Door", and the prefix keeps it apart from
// those under plain type names.
Json RefCodecBase::Schema(SchemaContext& ctx) const {
    const std::string target = TargetName();
    const std::string key = "ref." + target;
    if (!ctx.defs.contains(key)) {
        // A scene object or any component takes every component type after the colon; a typed
        // reference its own type and the types derived from it.
        const TypeInfo* want = nullptr;
        if (target != "GameObject" && target != "Transform" && target != "Component") want = TypeRegistry::Get().Find(target);
        std::string types;
        for (const TypeInfo* t : TypeRegistry::Get().All())
            if (t->isComponent && (!want || t->IsA(want))) types += (types.empty() ? "" : "|") + t->name;
        ctx.defs[key] = {{"type", {"string", "null"}},
                         {"pattern", std::string(R"(^#[^#:@"\t\n\v\f\r ]+)") + "(?::(?:" + types + "))?$"},
                         {"description", Summary()}};
    }
    return {{"$ref", "#/$defs/" + key}};
}

std::string RefCodecBase::Summary() const {
    const std::string target = TargetName();
    if (target == "GameObject") return "reference \"#id\" to a scene object";
    if (target == "Transform") return "reference \"#id\" to a scene object's transform";
    if (target == "Component") return "reference \"#id:Type\" to a component";
    return "reference \"#id:" + target + "\" (or \"#id\") to a " + target;
}

// False means there is nothing to resolve, which need not be an error: null is a legal empty
// reference, and CheckRequired reports it where the field needs one. Only the form is tested, so
// "#" alone fails here, while an unknown id has to come up when the reference is resolved.
bool RefCodecBase::CheckText(const Json& j, ReadContext& ctx) const {
    if (j.is_null()) return false;
    if (!j.is_string() || j.get<std::string>().size() < 2 || j.get<std::string>()[0] != '#') {
        ctx.Error("expected reference \"#id\" or \"#id:Type\", got " + JsonTypeName(j));
        return false;
    }
    return true;
}

// Only the keys present are read, so a field that the level leaves out keeps the value the record
// already had.
void RecordCodecBase::Read(const Json& j, void* f, ReadContext& ctx) const {
    if (!j.is_object()) return ctx.Error("expected " + info->name + " record, got " + JsonTypeName(j));
    for (auto& [key, value] : j.items()) {
        const FieldInfo* fi = info->FindField(key);
        PathScope p(ctx, key);
        if (!fi) {
            std::vector<std::string> names;
            for (const FieldInfo* f : info->AllFields())
                if (f->role == FieldRole::Config) names.push_back(f->name);
            ctx.Error("unknown field" + DidYouMean(key, names));
            continue;
        }
        if (fi->role == FieldRole::State) {
            ctx.Error("runtime state, not settable in level data");
            continue;
        }
        fi->codec->Read(value, fi->access(f), ctx);
        CheckFieldRange(*fi, value, ctx);
    }
}

// Includes runtime state, which Read refuses, so the output of a record with such fields is not
// valid level data.
Json RecordCodecBase::Write(const void* f) const {
    Json out = Json::object();
    for (const FieldInfo* fi : info->AllFields()) out[fi->name] = fi->codec->Write(fi->access(const_cast<void*>(f)));
    return out;
}

Json RecordCodecBase::Schema(SchemaContext& ctx) const {
    // A record holding a list of its own type asks for this schema again while RecordSchema is
    // still running. The inner call then finds the placeholder and returns the "$ref"; without it
    // the recursion would not end.
    if (!ctx.defs.contains(info->name)) {
        ctx.defs[info->name] = Json::object();  // placeholder against recursion
        ctx.defs[info->name] = RecordSchema(*info, ctx);
    }
    return {{"$ref", "#/$defs/" + info->name}};
}

// Must run after the callbacks given to ctx.ResolveLater: until then a reference still counts as
// empty and would be reported as missing. Each field's codec is asked in turn as well, so the walk
// reaches references inside nested records and lists.
void RecordCodecBase::CheckRequired(const void* f, ReadContext& ctx) const {
    for (const FieldInfo* fi : info->AllFields()) {
        PathScope p(ctx, fi->name);
        void* field = fi->access(const_cast<void*>(f));
        if (fi->required && fi->codec->IsEmpty(field)) ctx.Error("missing required reference");
        fi->codec->CheckRequired(field, ctx);
    }
}

}  // namespace codec
