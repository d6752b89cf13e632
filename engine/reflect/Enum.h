#pragma once
#include <string>
#include <utility>
#include <vector>

// Names of an enumeration's values, for level data (by name or number) and the schema.
struct EnumDesc {
    std::string name;
    std::vector<std::pair<std::string, int>> values;
    const std::string* NameOf(int v) const {
        for (auto& [n, x] : values)
            if (x == v) return &n;
        return nullptr;
    }
};

// Declares the names of an enumeration: STONEWOOD_ENUM(ResourceType, {"Stone", 0}, {"Wood", 1})
#define STONEWOOD_ENUM(Type, ...)                                              \
    inline const EnumDesc& DescribeEnum(Type*) {                               \
        static const EnumDesc d{#Type, {__VA_ARGS__}};                         \
        return d;                                                              \
    }
