#include "engine/reflect/Codecs.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <regex>

#include "engine/core/Format.h"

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

std::string RefText(const GameObject* go, const Component* c) {
    if (!go) return "";
    std::string base = go->id.empty() ? go->Path() : "#" + go->id;
    if (c) base += ":" + c->TypeName();
    return base;
}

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

namespace codec {

void BoolCodec::Read(const Json& j, void* f, ReadContext& ctx) const {
    if (!j.is_boolean()) return ctx.Error("expected bool, got " + JsonTypeName(j));
    *static_cast<bool*>(f) = j.get<bool>();
}

void IntCodec::Read(const Json& j, void* f, ReadContext& ctx) const {
    if (j.is_number_integer() || j.is_number_unsigned()) {
        long long v = j.get<long long>();
        if (v < INT32_MIN || v > INT32_MAX) return ctx.Error("int out of range: " + JsonTypeName(j));
        *static_cast<int*>(f) = static_cast<int>(v);
        return;
    }
    if (j.is_number_float()) {
        double d = j.get<double>();
        if (std::floor(d) == d && std::fabs(d) < 2e9) {
            *static_cast<int*>(f) = static_cast<int>(d);
            return;
        }
    }
    ctx.Error("expected int, got " + JsonTypeName(j));
}

void FloatCodec::Read(const Json& j, void* f, ReadContext& ctx) const {
    if (!j.is_number()) return ctx.Error("expected float, got " + JsonTypeName(j));
    double d = j.get<double>();
    // Beyond the float range the value would turn into infinity.
    if (!std::isfinite(d) || std::fabs(d) > FLT_MAX) return ctx.Error(FormatNumber(d) + " is out of range for a float");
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
        if (double d = j[i].get<double>(); !std::isfinite(d) || std::fabs(d) > FLT_MAX) {
            ctx.Error(FormatNumber(d) + " at [" + std::to_string(i) + "] is out of range for a float");
            return false;
        }
        out[i] = j[i].get<float>();
    }
    return true;
}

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
    return {{"type", "array"}, {"items", {{"type", "number"}}}, {"minItems", 3}, {"maxItems", 3}};
}

void QuaternionCodec::Read(const Json& j, void* f, ReadContext& ctx) const {
    float v[3];
    if (ReadFloats(j, v, 3, 3, "Euler degrees [x, y, z]", ctx)) *static_cast<Quaternion*>(f) = Quaternion::Euler(v[0], v[1], v[2]);
}
Json QuaternionCodec::Write(const void* f) const {
    Vector3 e = static_cast<const Quaternion*>(f)->eulerAngles();
    return Json::array({Num(e.x), Num(e.y), Num(e.z)});
}
Json QuaternionCodec::Schema(SchemaContext&) const {
    return {{"type", "array"}, {"items", {{"type", "number"}}}, {"minItems", 3}, {"maxItems", 3},
            {"description", "Euler angles in degrees"}};
}

void ColorCodec::Read(const Json& j, void* f, ReadContext& ctx) const {
    auto* c = static_cast<Color*>(f);
    if (j.is_string()) {
        static const std::regex hex("#([0-9a-fA-F]{6})([0-9a-fA-F]{2})?");
        std::smatch m;
        std::string s = j.get<std::string>();
        if (!std::regex_match(s, m, hex)) return ctx.Error("expected colour \"#RRGGBB\", got " + JsonTypeName(j));
        unsigned long rgb = std::stoul(m[1].str(), nullptr, 16);
        c->r = static_cast<float>((rgb >> 16) & 255) / 255.0f;
        c->g = static_cast<float>((rgb >> 8) & 255) / 255.0f;
        c->b = static_cast<float>(rgb & 255) / 255.0f;
        c->a = m[2].matched ? static_cast<float>(std::stoul(m[2].str(), nullptr, 16)) / 255.0f : 1.0f;
        return;
    }
    float v[4] = {1, 1, 1, 1};
    if (!ReadFloats(j, v, 3, 4, "colour [r, g, b] or [r, g, b, a]", ctx)) return;
    for (size_t i = 0; i < j.size(); ++i)
        if (!(v[i] >= 0 && v[i] <= 1))
            return ctx.Error("colour part " + FormatNumber(v[i]) + " at [" + std::to_string(i) + "] is outside 0 .. 1");
    *c = {v[0], v[1], v[2], v[3]};
}
Json ColorCodec::Write(const void* f) const {
    auto& c = *static_cast<const Color*>(f);
    return Json::array({Num(c.r), Num(c.g), Num(c.b), Num(c.a)});
}
Json ColorCodec::Schema(SchemaContext&) const {
    return {{"oneOf", Json::array({{{"type", "string"}, {"pattern", "^#([0-9a-fA-F]{6})([0-9a-fA-F]{2})?$"}},
                                   {{"type", "array"}, {"items", {{"type", "number"}}}, {"minItems", 3}, {"maxItems", 4}}})}};
}

static bool ArgFromJson(const Json& j, Arg& out) {
    if (j.is_boolean()) out = j.get<bool>();
    else if (j.is_number_unsigned()) {
        if (j.get<unsigned long long>() > INT32_MAX) return false;  // no int argument that big
        out = static_cast<int>(j.get<unsigned long long>());
    } else if (j.is_number_integer()) {
        if (j.get<long long>() < INT32_MIN || j.get<long long>() > INT32_MAX) return false;
        out = static_cast<int>(j.get<long long>());
    } else if (j.is_number_float()) {
        if (!std::isfinite(j.get<double>()) || std::fabs(j.get<double>()) > FLT_MAX) return false;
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
    hook->calls.resize(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
        PathScope p(ctx, "[" + std::to_string(i) + "]");
        const Json& c = j[i];
        if (!c.is_object() || !c.contains("call") || !c["call"].is_string()) {
            ctx.Error("expected { \"call\": \"#id:Type.Method\" }, got " + JsonTypeName(c));
            continue;
        }
        for (auto& [k, v] : c.items())
            if (k != "call" && k != "arg") ctx.Error("unknown key \"" + k + "\" in a call");
        HookCall* call = &hook->calls[i];
        call->text = c["call"].get<std::string>();
        bool hasArg = c.contains("arg");
        if (hasArg && !ArgFromJson(c["arg"], call->arg)) {
            ctx.Error("arg must be a bool, number or string, got " + JsonTypeName(c["arg"]));
            continue;
        }
        ctx.ResolveCall(call->text, [call, hasArg](GameObject* go, Component* comp, const std::string& method) -> std::string {
            const TypeInfo* type = comp ? comp->type() : TypeRegistry::Get().Find("GameObject");
            const MethodInfo* m = type ? type->FindMethod(method) : nullptr;
            if (!m) return "unknown method \"" + method + "\" on " + (type ? type->name : std::string("?"));
            if (m->param == ArgKind::None && hasArg) return "method \"" + method + "\" takes no argument";
            if (m->param != ArgKind::None && !hasArg)
                return "method \"" + method + "\" needs a " + ArgKindName(m->param) + " argument";
            if (hasArg && !m->Accepts(call->arg))
                return "method \"" + method + "\" needs a " + ArgKindName(m->param) + " argument";
            call->method = m;
            if (comp) call->target = Ref<Object>(comp);
            else call->target = Ref<Object>(go);
            return "";
        });
    }
}

Json HookCodec::Write(const void* f) const {
    Json out = Json::array();
    for (auto& c : static_cast<const EventHook*>(f)->calls) {
        Json e = {{"call", c.text}};
        if (!std::holds_alternative<std::monostate>(c.arg)) e["arg"] = ArgToJson(c.arg);
        out.push_back(e);
    }
    return out;
}

Json HookCodec::Schema(SchemaContext& ctx) const {
    if (!ctx.defs.contains("EventHook"))
        ctx.defs["EventHook"] = {
            {"type", "array"},
            {"items",
             {{"type", "object"},
              {"required", {"call"}},
              {"additionalProperties", false},
              {"properties",
               {{"call", {{"type", "string"}, {"pattern", "^#[^:]+(:[A-Za-z_0-9]+)?\\.[A-Za-z_0-9]+$"}}},
                {"arg", {{"type", {"boolean", "number", "string"}}}}}}}}};
    return {{"$ref", "#/$defs/EventHook"}};
}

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
Json TemplateCodec::Schema(SchemaContext&) const {
    return {{"type", {"string", "null"}}, {"pattern", "^templates/[A-Za-z0-9_./-]+$"}};
}

bool EnumCodecBase::ReadInt(const Json& j, int& out, ReadContext& ctx) const {
    if (j.is_number_integer() || j.is_number_unsigned()) {
        // Numbers beyond int would wrap round onto some value that exists.
        if (j.is_number_unsigned() ? j.get<unsigned long long>() > INT32_MAX
                                   : (j.get<long long>() < INT32_MIN || j.get<long long>() > INT32_MAX)) {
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

Json EnumCodecBase::WriteInt(int v) const {
    if (auto* n = desc.NameOf(v)) return *n;
    return v;
}

Json EnumCodecBase::Schema(SchemaContext& ctx) const {
    if (!ctx.defs.contains(desc.name)) {
        Json names = Json::array(), nums = Json::array();
        for (auto& [n, v] : desc.values) {
            names.push_back(n);
            nums.push_back(v);
        }
        ctx.defs[desc.name] = {{"oneOf", Json::array({{{"enum", names}}, {{"enum", nums}}})}};
    }
    return {{"$ref", "#/$defs/" + desc.name}};
}

Json RefCodecBase::Schema(SchemaContext&) const {
    return {{"type", {"string", "null"}}, {"pattern", "^#[^:]+(:[A-Za-z_0-9]+)?$"}, {"description", Kind()}};
}

bool RefCodecBase::CheckText(const Json& j, ReadContext& ctx) const {
    if (j.is_null()) return false;
    if (!j.is_string() || j.get<std::string>().size() < 2 || j.get<std::string>()[0] != '#') {
        ctx.Error("expected reference \"#id\" or \"#id:Type\", got " + JsonTypeName(j));
        return false;
    }
    return true;
}

void RecordCodecBase::Read(const Json& j, void* f, ReadContext& ctx) const {
    if (!j.is_object()) return ctx.Error("expected " + info->name + " record, got " + JsonTypeName(j));
    for (auto& [key, value] : j.items()) {
        const FieldInfo* fi = info->FindField(key);
        PathScope p(ctx, key);
        if (!fi) {
            ctx.Error("unknown field");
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

Json RecordCodecBase::Write(const void* f) const {
    Json out = Json::object();
    for (const FieldInfo* fi : info->AllFields()) out[fi->name] = fi->codec->Write(fi->access(const_cast<void*>(f)));
    return out;
}

Json RecordCodecBase::Schema(SchemaContext& ctx) const {
    if (!ctx.defs.contains(info->name)) {
        ctx.defs[info->name] = Json::object();  // placeholder against recursion
        Json props = Json::object();
        for (const FieldInfo* fi : info->AllFields()) {
            Json s = fi->codec->Schema(ctx);
            if (fi->role == FieldRole::State) s["readOnly"] = true;
            props[fi->name] = s;
        }
        ctx.defs[info->name] = {{"type", "object"}, {"additionalProperties", false}, {"properties", props}};
    }
    return {{"$ref", "#/$defs/" + info->name}};
}

void RecordCodecBase::CheckRequired(const void* f, ReadContext& ctx) const {
    for (const FieldInfo* fi : info->AllFields()) {
        PathScope p(ctx, fi->name);
        void* field = fi->access(const_cast<void*>(f));
        if (fi->required && fi->codec->IsEmpty(field)) ctx.Error("missing required reference");
        fi->codec->CheckRequired(field, ctx);
    }
}

}  // namespace codec
