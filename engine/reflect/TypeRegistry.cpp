/*
 * Keeps the table of described types and answers lookups in it: by name, by C++ type, or along a
 * chain of bases. Add returns an empty entry for its caller to fill in, and later lookups hand out
 * pointers into those entries. A TypeInfo finds its base through the registry only when asked, so
 * a base may be registered after the types derived from it.
 */
#include "engine/reflect/TypeRegistry.h"

#include <algorithm>

#include <stdexcept>

// std::monostate stands for no argument: a method without a parameter takes nothing else, and the
// other kinds refuse it.
bool MethodInfo::Accepts(const Arg& a) const {
    if (param == ArgKind::None) return std::holds_alternative<std::monostate>(a);
    if (std::holds_alternative<std::monostate>(a)) return false;
    if (param == ArgKind::String) return std::holds_alternative<std::string>(a);
    if (param == ArgKind::Enum) return enumeration && EnumArgValue(*enumeration, a).has_value();
    // A float beyond int has no int to become.
    if (auto* f = std::get_if<float>(&a); f && param == ArgKind::Int)
        return *f >= -2147483648.0f && *f < 2147483648.0f;
    // For Int, -2147483648.0 passes the range test above while 2147483648.0 and NaN do not.
    // Otherwise only text is refused here.
    return !std::holds_alternative<std::string>(a);
}

std::string MethodInfo::ParamName() const {
    if (param == ArgKind::Enum && enumeration) return enumeration->name;
    return ArgKindName(param);
}

std::string MethodInfo::ArgProblem(const Arg& a, bool hasArg) const {
    if (param == ArgKind::None) return hasArg ? "method \"" + name + "\" takes no argument" : "";
    std::string need = "method \"" + name + "\" needs a " + ParamName() + " argument";
    if (!hasArg) return need;
    if (Accepts(a)) return "";
    // With the names Stone and Wood, a refused 7 gives "got 7 (one of Stone, Wood)" after the
    // need.
    if (param == ArgKind::Enum && enumeration) {
        std::string got;
        if (auto* s = std::get_if<std::string>(&a)) got = "\"" + *s + "\"";
        else if (auto* i = std::get_if<int>(&a)) got = std::to_string(*i);
        else got = "a value of another kind";
        std::string names;
        for (auto& [n, v] : enumeration->values) names += (names.empty() ? "" : ", ") + n;
        return need + ", got " + got + " (one of " + names + ")";
    }
    return need;
}

// The search starts at the type itself, so its own field hides a base's field of the same name.
// The result points into the vector, and adding fields later can invalidate it.
const FieldInfo* TypeInfo::FindField(const std::string& n) const {
    for (const TypeInfo* t = this; t; t = t->Base())
        for (auto& f : t->fields)
            if (f.name == n) return &f;
    return nullptr;
}

const MethodInfo* TypeInfo::FindMethod(const std::string& n) const {
    for (const TypeInfo* t = this; t; t = t->Base())
        for (auto& m : t->methods)
            if (m.name == n) return &m;
    return nullptr;
}

const RoutineInfo* TypeInfo::FindRoutine(const std::string& n) const {
    for (const TypeInfo* t = this; t; t = t->Base())
        for (auto& r : t->routines)
            if (r.name == n) return &r;
    return nullptr;
}

const TypeInfo* TypeInfo::Base() const {
    // Types never leave the registry, so a base once found stays; one not registered yet is
    // looked for again next time.
    if (m_base) return m_base;
    if (baseType == std::type_index(typeid(void))) return nullptr;
    m_base = TypeRegistry::Get().Find(baseType);
    return m_base;
}

// The partner list is built on the first call and then frozen, so types registered later, or
// partners not yet found, stay out of it. A type derived from a partner counts too, through IsA.
bool TypeRegistry::IsTriggerPartner(const TypeInfo* t) const {
    if (!m_partnersKnown) {
        for (auto& [name, info] : m_byName)
            if (info->triggerPartner != std::type_index(typeid(void)))
                if (const TypeInfo* p = Find(info->triggerPartner); p && std::find(m_partners.begin(), m_partners.end(), p) == m_partners.end())
                    m_partners.push_back(p);
        m_partnersKnown = true;
    }
    for (const TypeInfo* p : m_partners)
        if (t->IsA(p)) return true;
    return false;
}

bool TypeInfo::IsA(const TypeInfo* other) const {
    for (const TypeInfo* t = this; t; t = t->Base())
        if (t == other) return true;
    return false;
}

std::vector<const FieldInfo*> TypeInfo::AllFields() const {
    std::vector<const FieldInfo*> out;
    // The recursion puts the root type's fields first. Unlike FindField, it keeps both fields when
    // a derived type repeats a base's name.
    if (const TypeInfo* b = Base()) out = b->AllFields();
    for (auto& f : fields) out.push_back(&f);
    return out;
}

TypeRegistry& TypeRegistry::Get() {
    // Built on the first call, so static registrations in other .cpp files can use it whatever
    // order they run in.
    static TypeRegistry registry;
    return registry;
}

TypeInfo& TypeRegistry::Add(const std::string& name, std::type_index type) {
    // Checked before either map changes. Thrown during static initialization, this ends the
    // program.
    if (m_byName.count(name)) throw std::logic_error("type registered twice: " + name);
    auto info = std::make_unique<TypeInfo>();
    info->name = name;
    info->type = type;
    // The entry lives on the heap, so this reference stays valid when its owner moves into the
    // map.
    TypeInfo& ref = *info;
    m_byType[type] = &ref;
    m_byName[name] = std::move(info);
    return ref;
}

const TypeInfo* TypeRegistry::Find(const std::string& name) const {
    auto it = m_byName.find(name);
    return it == m_byName.end() ? nullptr : it->second.get();
}

const TypeInfo* TypeRegistry::Find(std::type_index type) const {
    auto it = m_byType.find(type);
    return it == m_byType.end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> TypeRegistry::All() const {
    std::vector<const TypeInfo*> out;
    for (auto& [n, t] : m_byName) out.push_back(t.get());
    return out;
}
