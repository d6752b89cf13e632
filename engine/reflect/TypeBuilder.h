#pragma once
#include <memory>
#include <string>
#include <type_traits>

#include "engine/reflect/Codecs.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Component.h"
#include "engine/scene/Routine.h"

// Describes a component or record type to the registry. A class's Describe() reads like its
// field table, in declaration order:
//   t.Field("_maxHits", &Resource::_maxHits);
//   t.Field("_resourcePrefab", &Resource::_resourcePrefab).Required();
//   t.State("m_hits", &Resource::m_hits);
//   t.Method("ResetingResource", &Resource::ResetingResource);
template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : m_info(info) {}

    class FieldHandle {
    public:
        FieldHandle(TypeInfo& i, size_t n) : m_info(i), m_index(n) {}
        FieldHandle& Required() {
            m_info.fields[m_index].required = true;
            return *this;
        }
        // Inclusive numeric range a level's value must fall in.
        FieldHandle& Range(double lo, double hi) {
            m_info.fields[m_index].min = lo;
            m_info.fields[m_index].max = hi;
            return *this;
        }
        FieldHandle& Min(double lo) {
            m_info.fields[m_index].min = lo;
            return *this;
        }
        // What the field does, in one line: an editor shows it when hovering over the field.
        FieldHandle& Doc(std::string text) {
            m_info.fields[m_index].doc = std::move(text);
            return *this;
        }

    private:
        TypeInfo& m_info;
        size_t m_index;
    };

    template <class F, class C>
    FieldHandle Field(const std::string& name, F C::*member) {
        static_assert(!std::is_const_v<F>, "a constant member can only be registered as State");
        return Add(name, member, FieldRole::Config);
    }
    // Runtime state: shown in dumps and the inspector, never read from level data. A constant
    // member (a hash fixed at construction) is read-only state.
    template <class F, class C>
    FieldHandle State(const std::string& name, F C::*member) {
        return Add(name, member, FieldRole::State);
    }

    // Names a hook (a field of the component) that the method runs, so that loading can tell
    // hooks that call each other round in a circle: t.Method("Click", ...).Fires("onClick").
    class MethodHandle {
    public:
        MethodHandle(TypeInfo& i, size_t n) : m_info(i), m_index(n) {}
        MethodHandle& Fires(const std::string& hook) {
            m_info.methods[m_index].fires.push_back(hook);
            return *this;
        }

    private:
        TypeInfo& m_info;
        size_t m_index;
    };

    template <class C>
    MethodHandle Method(const std::string& name, void (C::*fn)()) {
        m_info.methods.push_back({name, ArgKind::None, [fn](Object* o, const Arg&) { (static_cast<T*>(o)->*fn)(); }});
        return MethodHandle(m_info, m_info.methods.size() - 1);
    }
    template <class C, class P>
    MethodHandle Method(const std::string& name, void (C::*fn)(P)) {
        using V = std::remove_cvref_t<P>;
        if constexpr (std::is_enum_v<V>) {
            // Hooks name the value ("AttackPlayer"); the binding checked it against these names.
            const EnumDesc* desc = &DescribeEnum(static_cast<V*>(nullptr));
            MethodInfo m{name, ArgKind::Enum, [fn, desc](Object* o, const Arg& a) {
                             if (auto v = EnumArgValue(*desc, a)) (static_cast<T*>(o)->*fn)(static_cast<V>(*v));
                         }};
            m.enumeration = desc;
            m_info.methods.push_back(std::move(m));
        } else {
            m_info.methods.push_back({name, ArgKindOf<V>(), [fn](Object* o, const Arg& a) {
                                          V v{};
                                          if (ArgTo<V>(a, v)) (static_cast<T*>(o)->*fn)(v);
                                      }});
        }
        return MethodHandle(m_info, m_info.methods.size() - 1);
    }
    template <class C>
    void Routine(const std::string& name, ::Routine (C::*fn)()) {
        m_info.routines.push_back({name, [fn](Object* o) { return (static_cast<T*>(o)->*fn)(); }});
    }
    // A load-time check of the whole component (a list's length, fields that depend on each
    // other); `fn` returns "" or the problem, which the loader reports under `field`.
    template <class Fn>
    void Check(const std::string& field, Fn fn) {
        m_info.checks.push_back({field, [fn](const Object* o) { return std::string(fn(*static_cast<const T*>(o))); }});
    }
    // The component's trigger handlers act only on contacts with objects that carry a P (a
    // pickup heeds only characters). A contact between two objects whose trigger handlers all
    // say so, and neither of which carries such a type, would tell nobody anything: the physics
    // world does not keep it, so a pile of pickups costs nothing per pair.
    template <class P>
    void HearsTriggersOnlyFrom() {
        m_info.triggerPartner = std::type_index(typeid(P));
    }
    // Fields and methods of the base type come first.
    template <class B>
    void Base() {
        static_assert(std::is_base_of_v<B, T>);
        m_info.baseType = std::type_index(typeid(B));
    }

private:
    template <class F, class C>
    FieldHandle Add(const std::string& name, F C::*member, FieldRole role) {
        FieldInfo f;
        f.name = name;
        f.role = role;
        f.codec = CodecFor<std::remove_const_t<F>>();
        // Constant members are State, which only dumps and the inspector read.
        f.access = [member](void* o) -> void* {
            return const_cast<std::remove_const_t<F>*>(&(static_cast<C*>(static_cast<T*>(o))->*member));
        };
        m_info.fields.push_back(std::move(f));
        return FieldHandle(m_info, m_info.fields.size() - 1);
    }
    TypeInfo& m_info;
};

template <class T>
bool RegisterComponentType(const char* name) {
    TypeInfo& t = TypeRegistry::Get().Add(name, std::type_index(typeid(T)));
    t.isComponent = true;
    t.create = [] { return std::unique_ptr<Component>(Component::Create<T>()); };
    t.isInstance = [](const Object* o) { return dynamic_cast<const T*>(o) != nullptr; };
    TypeBuilder<T> b(t);
    T::Describe(b);
    return true;
}

template <class T>
codec::RecordCodec<T>::RecordCodec() {
    TypeInfo& t = TypeRegistry::Get().Add(T::TypeName(), std::type_index(typeid(T)));
    info = &t;
    TypeBuilder<T> b(t);
    T::Describe(b);
}

// Registers a component class under its level-data name, in the class's .cpp file.
#define STONEWOOD_COMPONENT(Class, Name) \
    static const bool Class##_registered_ = RegisterComponentType<Class>(Name)

// Registers a record type eagerly (records also register on first use).
#define STONEWOOD_RECORD(Class) \
    static const bool Class##_record_registered_ = (CodecFor<Class>() != nullptr)
