#pragma once
#include <optional>
#include <string>
#include <variant>

#include "engine/reflect/Enum.h"

// The single constant argument of a by-name call (hooks, named messages).
using Arg = std::variant<std::monostate, bool, int, float, std::string>;

// Enum: a value of an enumeration, by name or number (the method's MethodInfo names which).
enum class ArgKind { None, Bool, Int, Float, String, Enum };

inline const char* ArgKindName(ArgKind k) {
    switch (k) {
        case ArgKind::None: return "nothing";
        case ArgKind::Bool: return "bool";
        case ArgKind::Int: return "int";
        case ArgKind::Float: return "float";
        case ArgKind::String: return "string";
        case ArgKind::Enum: return "enumeration";
    }
    return "?";
}

template <class T> constexpr ArgKind ArgKindOf();
template <> constexpr ArgKind ArgKindOf<bool>() { return ArgKind::Bool; }
template <> constexpr ArgKind ArgKindOf<int>() { return ArgKind::Int; }
template <> constexpr ArgKind ArgKindOf<float>() { return ArgKind::Float; }
template <> constexpr ArgKind ArgKindOf<std::string>() { return ArgKind::String; }

// Converts an argument to the parameter type: numbers convert between int and float, a bool
// reads as 0 or 1. Returns false when no conversion makes sense.
template <class T>
bool ArgTo(const Arg& a, T& out) {
    if constexpr (std::is_same_v<T, std::string>) {
        if (auto* s = std::get_if<std::string>(&a)) { out = *s; return true; }
        return false;
    } else {
        if (auto* b = std::get_if<bool>(&a)) { out = static_cast<T>(*b); return true; }
        if (auto* i = std::get_if<int>(&a)) { out = static_cast<T>(*i); return true; }
        if (auto* f = std::get_if<float>(&a)) { out = static_cast<T>(*f); return true; }
        return false;
    }
}

// The enumeration value an argument names: one of its names, or one of its numbers.
inline std::optional<int> EnumArgValue(const EnumDesc& d, const Arg& a) {
    if (auto* s = std::get_if<std::string>(&a)) {
        for (auto& [n, x] : d.values)
            if (n == *s) return x;
    } else if (auto* i = std::get_if<int>(&a)) {
        if (d.NameOf(*i)) return *i;
    }
    return std::nullopt;
}
