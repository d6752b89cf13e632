/*
 * Maps each C++ field type to a codec that reads it from JSON, writes it back and describes it.
 * CodecFor<T>() picks the codec at compile time, and list and array codecs call it again for their
 * elements, so types nest freely. Codecs work on untyped pointers that they cast to their own
 * type, so a pointer must be paired with the codec of exactly that type. The bases for
 * enumerations, references and records do the work that does not depend on T; the templates on top
 * add the casts. Read comes first, then the context's callbacks fill in references, then
 * CheckRequired looks for empty ones.
 */
#pragma once
#include <array>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Vector3.h"
#include "engine/reflect/Enum.h"
#include "engine/reflect/FieldCodec.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Asset.h"
#include "engine/scene/EventHook.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Template.h"

template <class T>
const FieldCodec* CodecFor();
template <class T>
class TypeBuilder;

// The value as it appears in an error after "got", with strings in quotes.
std::string JsonTypeName(const Json& j);
struct FieldInfo;
// Reports a level value outside the field's registered range (Min/Range); numbers in a list
// are checked one by one.
void CheckFieldRange(const FieldInfo& field, const Json& value, ReadContext& ctx);

// The schema of one registered field of `owner`: its codec's schema with the field's range, a
// one-line description, and for runtime state a schema no level value meets.
Json FieldSchema(const std::string& owner, const FieldInfo& field, SchemaContext& ctx);
// A reference to the definition of an enumeration under $defs (its names and numbers), made
// on first use.
Json EnumSchema(const EnumDesc& d, SchemaContext& ctx);
// The definition of a record type: its fields, the required references among them required.
Json RecordSchema(const TypeInfo& type, SchemaContext& ctx);
// The range of every number level data may hold, whatever its field (a field's own range may
// narrow it): far beyond what any level needs, and narrow enough that the sums and products
// the game makes of a few such numbers stay finite, and within int for whole numbers.
inline constexpr double kLevelIntLimit = 1e9;
// Float tops out near 3.4e38, so even six factors of 1e6 multiplied together, 1e36, stay finite.
// For whole numbers, the sum of two at the limit, 2e9, still fits int, whose maximum is
// 2147483647.
inline constexpr double kLevelFloatLimit = 1e6;
// "" when a level number of the kind (int or float) is within its limit, else the problem,
// with `where` (" at [1]") after the number.
std::string LevelNumberProblem(double v, bool whole, const std::string& where = "");
// Schemas of those numbers.
Json IntSchema();
Json FloatSchema();

namespace codec {

// Like the other simple codecs it holds no data, so one shared instance can serve every field of
// its type.
struct BoolCodec : FieldCodec {
    std::string Kind() const override { return "bool"; }
    void Read(const Json& j, void* f, ReadContext& ctx) const override;
    Json Write(const void* f) const override { return *static_cast<const bool*>(f); }
    Json Schema(SchemaContext&) const override { return {{"type", "boolean"}}; }
    std::string Summary() const override { return "true or false"; }
};
struct IntCodec : FieldCodec {
    std::string Kind() const override { return "int"; }
    void Read(const Json& j, void* f, ReadContext& ctx) const override;
    Json Write(const void* f) const override { return *static_cast<const int*>(f); }
    Json Schema(SchemaContext&) const override { return IntSchema(); }
    std::string Summary() const override { return "whole number"; }
};
struct FloatCodec : FieldCodec {
    std::string Kind() const override { return "float"; }
    void Read(const Json& j, void* f, ReadContext& ctx) const override;
    Json Write(const void* f) const override;
    Json Schema(SchemaContext&) const override { return FloatSchema(); }
    std::string Summary() const override { return "number"; }
};
struct StringCodec : FieldCodec {
    std::string Kind() const override { return "string"; }
    void Read(const Json& j, void* f, ReadContext& ctx) const override;
    Json Write(const void* f) const override { return *static_cast<const std::string*>(f); }
    Json Schema(SchemaContext&) const override { return {{"type", "string"}}; }
    std::string Summary() const override { return "text"; }
};
struct Vector3Codec : FieldCodec {
    std::string Kind() const override { return "vector3"; }
    void Read(const Json& j, void* f, ReadContext& ctx) const override;
    Json Write(const void* f) const override;
    Json Schema(SchemaContext&) const override;
    std::string Summary() const override { return "[x, y, z]"; }
};
// The angles exist only in JSON. Writing works them out from the quaternion, so the original
// numbers are not kept.
struct QuaternionCodec : FieldCodec {  // Euler degrees in level data
    std::string Kind() const override { return "rotation"; }
    void Read(const Json& j, void* f, ReadContext& ctx) const override;
    Json Write(const void* f) const override;
    Json Schema(SchemaContext&) const override;
    std::string Summary() const override { return "Euler angles [x, y, z] in degrees"; }
};
struct ColorCodec : FieldCodec {
    std::string Kind() const override { return "color"; }
    void Read(const Json& j, void* f, ReadContext& ctx) const override;
    Json Write(const void* f) const override;
    Json Schema(SchemaContext&) const override;
    std::string Summary() const override { return "colour \"#RRGGBB\", \"#RRGGBBAA\", [r, g, b] or [r, g, b, a]"; }
};
struct HookCodec : FieldCodec {
    std::string Kind() const override { return "hook"; }
    void Read(const Json& j, void* f, ReadContext& ctx) const override;
    Json Write(const void* f) const override;
    // A reference to "EventHook" under $defs, which the level schema fills from the registry.
    Json Schema(SchemaContext&) const override;
    std::string Summary() const override {
        return "hook: calls { \"call\": \"#id:Type.Method\" or \"#id.SetActive\", \"arg\": value } made in order";
    }
};
struct TemplateCodec : FieldCodec {
    std::string Kind() const override { return "template"; }
    void Read(const Json& j, void* f, ReadContext& ctx) const override;
    Json Write(const void* f) const override;
    Json Schema(SchemaContext&) const override;
    std::string Summary() const override { return "template \"templates/NAME\""; }
    // Tells CheckRequired that a template is missing; null in the level and a failed lookup both
    // count as empty.
    bool IsEmpty(const void* f) const override { return !*static_cast<const TemplateRef*>(f); }
};

// Enumerations by name or number.
struct EnumCodecBase : FieldCodec {
    // Held by reference, so the description must outlive the codec. CodecFor keeps its codecs in
    // statics, so DescribeEnum has to return something that lasts as long.
    const EnumDesc& desc;
    explicit EnumCodecBase(const EnumDesc& d) : desc(d) {}
    std::string Kind() const override { return desc.name; }
    // On false the error has been reported and out is not set.
    bool ReadInt(const Json& j, int& out, ReadContext& ctx) const;
    Json WriteInt(int v) const;
    Json Schema(SchemaContext& ctx) const override;
    std::string Summary() const override;
};
template <class E>
struct EnumCodec : EnumCodecBase {
    // The null pointer holds no object; its type alone selects the description that belongs to E.
    EnumCodec() : EnumCodecBase(DescribeEnum(static_cast<E*>(nullptr))) {}
    void Read(const Json& j, void* f, ReadContext& ctx) const override {
        // Left unset on purpose: it is used only when ReadInt returns true, and then it is one of
        // the enumeration's own values, so the cast gives a valid E.
        int v;
        if (ReadInt(j, v, ctx)) *static_cast<E*>(f) = static_cast<E>(v);
    }
    Json Write(const void* f) const override { return WriteInt(static_cast<int>(*static_cast<const E*>(f))); }
};

// References: "#id" for an object or its transform, "#id:Type" for a component.
struct RefCodecBase : FieldCodec {
    // Names the type that "#id:Type" must fit. It lets this base build the kind, summary and
    // schema without knowing T.
    virtual std::string TargetName() const = 0;
    std::string Kind() const override { return "ref<" + TargetName() + ">"; }
    // "#id", or "#id:Type" with a Type the reference takes (the target or a type derived from it).
    Json Schema(SchemaContext& ctx) const override;
    std::string Summary() const override;
    bool CheckText(const Json& j, ReadContext& ctx) const;
};
template <class T>
struct RefCodec : RefCodecBase {
    std::string TargetName() const override {
        if constexpr (std::is_same_v<T, GameObject>) return "GameObject";
        else if constexpr (std::is_same_v<T, Transform>) return "Transform";
        else if constexpr (std::is_same_v<T, Component>) return "Component";
        else {
            // Looked up on each call and not stored, so it also finds a type registered after the
            // codec was made. For a type not in the registry the name falls back to "Component",
            // and the schema then accepts every component type.
            auto* t = TypeRegistry::Get().Of<T>();
            return t ? t->name : "Component";
        }
    }
    void Read(const Json& j, void* f, ReadContext& ctx) const override {
        // Emptied first, so null, malformed text and a reference that fails to resolve all leave
        // it empty instead of keeping an old target.
        auto* ref = static_cast<Ref<T>*>(f);
        *ref = Ref<T>();
        if (!CheckText(j, ctx)) return;
        std::string want = TargetName();
        // The callback keeps the address of the field, so the object that holds it must stay where
        // it is until the callback has run. want is copied because the local string is gone by
        // then. go is used without a null test, so the context must call this only with an object
        // it has found.
        ctx.ResolveLater(j.get<std::string>(), [ref, want](GameObject* go, Component* comp) -> std::string {
            if constexpr (std::is_same_v<T, GameObject>) {
                *ref = Ref<T>(go);
            } else if constexpr (std::is_same_v<T, Transform>) {
                *ref = Ref<T>(go->transform());
            } else {
                // With "#id:Type" the named component must be a T or derived from it. With plain
                // "#id" the object's own T is looked up, so for a Ref<Door> "#gate" works as long
                // as that object has a Door.
                T* p = comp ? dynamic_cast<T*>(comp) : go->GetComponent<T>();
                if (!p) {
                    if (comp) return "reference to the wrong component type: expected " + want + ", got " + comp->TypeName();
                    return "object \"" + go->name + "\" has no " + want;
                }
                *ref = Ref<T>(p);
            }
            return "";
        });
    }
    Json Write(const void* f) const override {
        auto& ref = *static_cast<const Ref<T>*>(f);
        // get() gives null for an empty reference, which is written as JSON null, a form that Read
        // accepts.
        T* p = ref.get();
        if (!p) return nullptr;
        // A transform is written as its object's "#id", without a type after it, since Read takes
        // it from the object. Other components get their actual type name, which for a derived one
        // is not TargetName().
        if constexpr (std::is_same_v<T, GameObject>) return RefText(p, nullptr);
        else if constexpr (std::is_same_v<T, Transform>) return RefText(p->gameObject(), nullptr);
        else return RefText(p->gameObject(), p);
    }
    bool IsEmpty(const void* f) const override { return !*static_cast<const Ref<T>*>(f); }
};

// A name of an asset of `kind`: one of the data folder's when the context has them.
Json AssetNameSchema(const std::string& kind, SchemaContext& ctx);

// T needs a static AssetKind(), which serves as the lookup key and as the word used in messages,
// and a name member for Write.
template <class T>
struct AssetCodec : FieldCodec {
    std::string Kind() const override { return std::string("asset<") + T::AssetKind() + ">"; }
    void Read(const Json& j, void* f, ReadContext& ctx) const override {
        auto* a = static_cast<AssetRef<T>*>(f);
        *a = AssetRef<T>();
        if (j.is_null()) return;
        if (!j.is_string()) {
            ctx.Error("expected " + std::string(T::AssetKind()) + " name, got " + JsonTypeName(j));
            return;
        }
        auto found = ctx.FindAsset(T::AssetKind(), j.get<std::string>());
        if (!found) return;  // the context reported it
        // The lookup goes by the kind's text and returns a general asset, so the C++ type is
        // checked again here. The cast shares ownership with found, and on a mismatch it gives
        // null and the reference stays empty.
        auto typed = std::dynamic_pointer_cast<const T>(found);
        if (!typed) {
            ctx.Error("asset \"" + j.get<std::string>() + "\" is not a " + T::AssetKind());
            return;
        }
        *a = AssetRef<T>(typed);
    }
    Json Write(const void* f) const override {
        auto& a = *static_cast<const AssetRef<T>*>(f);
        return a ? Json(a->name) : Json(nullptr);
    }
    Json Schema(SchemaContext& ctx) const override { return AssetNameSchema(T::AssetKind(), ctx); }
    std::string Summary() const override { return std::string("name of a ") + T::AssetKind() + " asset of assets.json"; }
    bool IsEmpty(const void* f) const override { return !*static_cast<const AssetRef<T>*>(f); }
};

// T cannot be bool: std::vector<bool> packs its values, so its elements have no address to hand to
// a codec.
template <class T>
struct ListCodec : FieldCodec {
    std::string Kind() const override { return "list<" + CodecFor<T>()->Kind() + ">"; }
    void Read(const Json& j, void* f, ReadContext& ctx) const override {
        auto* v = static_cast<std::vector<T>*>(f);
        if (!j.is_array()) {
            ctx.Error("expected list, got " + JsonTypeName(j));
            return;
        }
        // Cleared before resizing so that every element starts from its default. Resizing alone
        // would keep the old elements, and a record element sets only the keys it finds, so old
        // values would show through. The full size is set before the first Read because reference
        // callbacks keep the addresses of elements.
        v->clear();
        v->resize(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            PathScope p(ctx, "[" + std::to_string(i) + "]");
            // An element that fails reports its own error under its index, and the rest are still
            // read; the list keeps the length it has in the JSON.
            CodecFor<T>()->Read(j[i], &(*v)[i], ctx);
        }
    }
    Json Write(const void* f) const override {
        Json out = Json::array();
        for (auto& e : *static_cast<const std::vector<T>*>(f)) out.push_back(CodecFor<T>()->Write(&e));
        return out;
    }
    // The element's schema sits under "items", where a range registered for the field is applied
    // to the numbers.
    Json Schema(SchemaContext& ctx) const override { return {{"type", "array"}, {"items", CodecFor<T>()->Schema(ctx)}}; }
    std::string Summary() const override { return "list of " + CodecFor<T>()->Summary(); }
    // The list itself may be empty. This passes the check on to the elements, so a missing
    // reference in the third one is reported with [2] in its path.
    void CheckRequired(const void* f, ReadContext& ctx) const override {
        auto& v = *static_cast<const std::vector<T>*>(f);
        for (size_t i = 0; i < v.size(); ++i) {
            PathScope p(ctx, "[" + std::to_string(i) + "]");
            CodecFor<T>()->CheckRequired(&v[i], ctx);
        }
    }
};

template <class T, size_t N>
struct ArrayCodec : FieldCodec {
    std::string Kind() const override { return "array<" + CodecFor<T>()->Kind() + "," + std::to_string(N) + ">"; }
    void Read(const Json& j, void* f, ReadContext& ctx) const override {
        auto* v = static_cast<std::array<T, N>*>(f);
        // The length must match exactly: two values for an array of three are an error, and the
        // array is left unchanged. Unlike a list, the array is not reset before reading, so an
        // element that fails to read may keep its earlier value.
        if (!j.is_array() || j.size() != N) {
            ctx.Error("expected a list of " + std::to_string(N) + ", got " + JsonTypeName(j));
            return;
        }
        for (size_t i = 0; i < N; ++i) {
            PathScope p(ctx, "[" + std::to_string(i) + "]");
            CodecFor<T>()->Read(j[i], &(*v)[i], ctx);
        }
    }
    Json Write(const void* f) const override {
        Json out = Json::array();
        for (auto& e : *static_cast<const std::array<T, N>*>(f)) out.push_back(CodecFor<T>()->Write(&e));
        return out;
    }
    Json Schema(SchemaContext& ctx) const override {
        return {{"type", "array"}, {"minItems", N}, {"maxItems", N}, {"items", CodecFor<T>()->Schema(ctx)}};
    }
    std::string Summary() const override { return "list of " + std::to_string(N) + " of " + CodecFor<T>()->Summary(); }
};

// Records: plain structs with `static const char* TypeName()` and
// `static void Describe(TypeBuilder<T>&)`.
struct RecordCodecBase : FieldCodec {
    // Null until the RecordCodec<T> constructor sets it. The methods use it without a test, so the
    // constructor must leave it pointing at T's description, which has to live as long as the
    // codec.
    const TypeInfo* info = nullptr;
    std::string Kind() const override { return info->name; }
    void Read(const Json& j, void* f, ReadContext& ctx) const override;
    Json Write(const void* f) const override;
    Json Schema(SchemaContext& ctx) const override;
    std::string Summary() const override { return info->name + " record"; }
    void CheckRequired(const void* f, ReadContext& ctx) const override;
};
template <class T>
struct RecordCodec : RecordCodecBase {
    RecordCodec();
};

// These traits recognise the wrapper types by partial specialisation and expose what is inside:
// std::array<float, 3> gives Elem float and n 3, and Ref<Door> gives Target Door. For other types
// value is false and there is no inner type, so test value first.
template <class T> struct IsVector : std::false_type {};
template <class T> struct IsVector<std::vector<T>> : std::true_type { using Elem = T; };
template <class T> struct IsArray : std::false_type {};
template <class T, size_t N> struct IsArray<std::array<T, N>> : std::true_type { using Elem = T; static constexpr size_t n = N; };
template <class T> struct IsRef : std::false_type {};
template <class T> struct IsRef<Ref<T>> : std::true_type { using Target = T; };
template <class T> struct IsAsset : std::false_type {};
template <class T> struct IsAsset<AssetRef<T>> : std::true_type { using Target = T; };

}  // namespace codec

// Each T has one codec, made on the first call and kept until the program ends, so callers may
// store the pointer and must not delete it.
template <class T>
const FieldCodec* CodecFor() {
    using namespace codec;
    // Exact types are tested first, then enumerations, then the wrappers. Whatever is left is
    // taken for a record, so a new plain type needs its own branch above the last one. With if
    // constexpr only the chosen branch is compiled for a given T, which is why the others may name
    // members that T lacks.
    if constexpr (std::is_same_v<T, bool>) { static BoolCodec c; return &c; }
    else if constexpr (std::is_same_v<T, int>) { static IntCodec c; return &c; }
    else if constexpr (std::is_same_v<T, float>) { static FloatCodec c; return &c; }
    else if constexpr (std::is_same_v<T, std::string>) { static StringCodec c; return &c; }
    else if constexpr (std::is_same_v<T, Vector3>) { static Vector3Codec c; return &c; }
    else if constexpr (std::is_same_v<T, Quaternion>) { static QuaternionCodec c; return &c; }
    else if constexpr (std::is_same_v<T, Color>) { static ColorCodec c; return &c; }
    else if constexpr (std::is_same_v<T, EventHook>) { static HookCodec c; return &c; }
    else if constexpr (std::is_same_v<T, TemplateRef>) { static TemplateCodec c; return &c; }
    else if constexpr (std::is_enum_v<T>) { static EnumCodec<T> c; return &c; }
    else if constexpr (IsRef<T>::value) { static RefCodec<typename IsRef<T>::Target> c; return &c; }
    else if constexpr (IsAsset<T>::value) { static AssetCodec<typename IsAsset<T>::Target> c; return &c; }
    else if constexpr (IsVector<T>::value) { static ListCodec<typename IsVector<T>::Elem> c; return &c; }
    else if constexpr (IsArray<T>::value) { static ArrayCodec<typename IsArray<T>::Elem, IsArray<T>::n> c; return &c; }
    else { static RecordCodec<T> c; return &c; }
}
