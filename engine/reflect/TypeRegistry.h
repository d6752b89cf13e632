#pragma once
#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/reflect/Arg.h"
#include "engine/reflect/Enum.h"
#include "engine/reflect/FieldCodec.h"

class Object;
class Component;
class Routine;

enum class FieldRole { Config, State };

struct FieldInfo {
    std::string name;
    FieldRole role = FieldRole::Config;
    bool required = false;
    const FieldCodec* codec = nullptr;
    std::optional<double> min, max;  // inclusive range for numbers
    std::string doc;                 // one line on what the field does, for the schema's hover help
    std::function<void*(void*)> access;  // object -> field address
    std::string Kind() const { return codec->Kind(); }
};

struct MethodInfo {
    std::string name;
    ArgKind param = ArgKind::None;
    std::function<void(Object*, const Arg&)> call;  // converts the argument to the parameter type
    const EnumDesc* enumeration = nullptr;           // the parameter's names, for ArgKind::Enum
    std::vector<std::string> fires = {};  // hooks of the same component the method runs (for the cycle check)
    bool Accepts(const Arg& a) const;
    // What the parameter is called in messages: "bool", ..., or the enumeration's name.
    std::string ParamName() const;
    // "" when a call with this argument (`hasArg` false: none) can be bound, else the problem.
    std::string ArgProblem(const Arg& a, bool hasArg) const;
};

// A check of a whole component, run once its level or template has loaded: returns "" when the
// component is fine, otherwise the problem, reported under `field`.
struct ComponentCheck {
    std::string field;
    std::function<std::string(const Object*)> check;
};

struct RoutineInfo {
    std::string name;
    std::function<Routine(Object*)> start;
};

// A registered component or record type: its level-data name, its fields in declaration order
// (base first), its methods and routines reachable by name.
struct TypeInfo {
    std::string name;
    std::type_index type = typeid(void);
    bool isComponent = false;
    std::type_index baseType = typeid(void);  // resolved lazily: registration order is free
    const TypeInfo* Base() const;
    std::function<std::unique_ptr<Component>()> create;  // components only
    std::function<bool(const Object*)> isInstance;        // dynamic type test
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;
    std::vector<RoutineInfo> routines;
    std::vector<ComponentCheck> checks;
    // The component's trigger handlers act only on contacts with objects that carry a component
    // of this type (void: with any object); see TypeBuilder::HearsTriggersOnlyFrom.
    std::type_index triggerPartner = typeid(void);

    const FieldInfo* FindField(const std::string& n) const;
    const MethodInfo* FindMethod(const std::string& n) const;
    const RoutineInfo* FindRoutine(const std::string& n) const;
    bool IsA(const TypeInfo* other) const;
    // Fields of the whole chain, base first.
    std::vector<const FieldInfo*> AllFields() const;

private:
    mutable const TypeInfo* m_base = nullptr;  // Base(), once the base has been found
};

class TypeRegistry {
public:
    static TypeRegistry& Get();

    TypeInfo& Add(const std::string& name, std::type_index type);
    const TypeInfo* Find(const std::string& name) const;
    const TypeInfo* Find(std::type_index type) const;
    template <class T>
    const TypeInfo* Of() const { return Find(std::type_index(typeid(T))); }
    // Types in name order.
    std::vector<const TypeInfo*> All() const;
    // Whether a component of type `t` is one that some component's trigger handlers listen for.
    bool IsTriggerPartner(const TypeInfo* t) const;

private:
    friend struct TypeInfo;
    std::map<std::string, std::unique_ptr<TypeInfo>> m_byName;
    std::map<std::type_index, TypeInfo*> m_byType;
    mutable std::vector<const TypeInfo*> m_partners;  // made on first use, once all have registered
    mutable bool m_partnersKnown = false;
};
