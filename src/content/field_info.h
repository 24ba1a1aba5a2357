/*
 * Turns a C++ type's compile-time field table into runtime descriptors, through which untyped code
 * can find a field by name, get its address and store a value there. RecordInfoOf expands the
 * table through FieldInfoAt into one FieldInfo per entry, while ValueInfoOf picks the member
 * type's kind and setters through MakeValueInfo. A caller goes from RecordInfo::Find to the
 * field's address, then hands that slot to the functions of the ValueInfo that the field's value
 * function returns. Slots are bare void pointers, so a slot may only meet the descriptor of its
 * own type.
 */
#pragma once
// Descriptors of designer-set fields, made once per C++ type from its table in platform/fields.h. The JSON
// reader is ordinary code over these descriptors, so only registration (content/type_registry.h) is
// templated on the game's types.
#include "platform/animation_curve.h"
#include "platform/asset.h"
#include "platform/component.h"
#include "platform/fields.h"
#include "platform/layers.h"
#include "platform/math.h"
#include "platform/object.h"
#include "platform/ref.h"

#include <array>
#include <concepts>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace sf {

// Bool to Curve, apart from Enum, come with no setter: code handling them must write the slot as
// exactly the C++ type MakeValueInfo matched to the kind.
enum class ValueKind : uint8_t {
    Bool,
    Int,
    Float,
    Double,
    String,
    Enum,
    Vector2,
    Vector3,
    Vector4,
    Rotation,
    IntPair,
    Mask,
    Curve,
    AssetRef,      // T* to a shared asset
    ObjectRef,     // Ref<GameObject>
    ComponentRef,  // Ref<C>
    Record,        // a plain record with its own Fields()
    Array,         // std::vector<E>
};

struct RecordInfo;

/// How to read and store one C++ type. Only the members of the value's kind are set. Nested descriptors are
/// reached through functions, so a record may hold an array of itself.
struct ValueInfo {
    ValueKind kind{};
    /// The asset, component, record or enum type's name, for messages.
    std::string_view typeName;
    std::span<const std::string_view> enumNames;
    // The index is a position in enumNames and is not checked, so it must be below
    // enumNames.size().
    void (*setEnum)(void* slot, std::size_t nameIndex) = nullptr;
    /// False (and nothing stored) when the asset is of another type. Null stores none.
    bool (*setAsset)(void* slot, Asset* asset) = nullptr;
    /// False (and nothing stored) when the target has no component of the type. Null stores none.
    bool (*setRef)(void* slot, GameObject* target) = nullptr;
    const RecordInfo& (*record)() = nullptr;
    const ValueInfo& (*element)() = nullptr;
    /// Replaces the array with `size` default elements.
    void (*resetArray)(void* slot, std::size_t size) = nullptr;
    // The index is not checked against the array's size, and the pointer dies when resetArray runs
    // again on the same slot.
    void* (*arrayElement)(void* slot, std::size_t index) = nullptr;
};

struct FieldInfo {
    std::string_view name;
    const ValueInfo& (*value)();
    /// The field inside an object of the record's own type (not a base subobject).
    void* (*address)(void* owner);
    FieldRule rule = FieldRule::None;
    Range range{};
    /// The type whose table declares the field (a base's, for inherited fields): fields of one declaring
    /// type share their uniqueness.
    std::string_view declaringType;
};

struct RecordInfo {
    std::string_view typeName;
    std::span<const FieldInfo> fields;

    // Matches the exact, case-sensitive name. RecordInfoOf refuses repeated names at compile time,
    // so the first match is the only one.
    const FieldInfo* Find(std::string_view name) const {
        for (const FieldInfo& f : fields)
            if (f.name == name) return &f;
        return nullptr;
    }
};

/// The unqualified name of a type ("sf::BuildTower::TowerLevels" -> "TowerLevels").
template <class T>
constexpr std::string_view ShortTypeName() {
    constexpr std::string_view kFull = detail::TypeNameOf<T>();
    // The last "::" is the one that counts: in "sf::BuildTower::TowerLevels" it is at index 14, so
    // the name starts at 16.
    constexpr auto kColon = kFull.rfind("::");
    return kColon == std::string_view::npos ? kFull : kFull.substr(kColon + 2);
}

// Also true for a type that merely inherits Fields() from a base, which then uses the base's
// table.
template <class T>
concept HasFieldTable = requires { T::Fields(); };

template <class E>
concept NamedEnum = std::is_enum_v<E> && requires { EnumNames(E{}); };

template <class T>
const ValueInfo& ValueInfoOf();
template <class T>
const RecordInfo& RecordInfoOf();

namespace detail {

// A type without a table gets an empty tuple, so it still yields a valid record with no fields
// instead of failing to compile.
template <class T>
constexpr auto FieldTableOf() {
    if constexpr (HasFieldTable<T>)
        return T::Fields();
    else
        return std::tuple<>{};
}

template <class T>
constexpr std::size_t kFieldCount = std::tuple_size_v<decltype(FieldTableOf<T>())>;

template <class T>
constexpr auto FieldNames() {
    constexpr auto kTable = FieldTableOf<T>();
    return [&]<std::size_t... I>(std::index_sequence<I...>) {
        return std::array<std::string_view, sizeof...(I)>{std::get<I>(kTable).name...};
    }(std::make_index_sequence<kFieldCount<T>>{});
}

// Compares each pair once: for "a", "b", "a" the pair (0, 2) gives false. A table of no or one
// field has no pairs and passes.
template <class T>
constexpr bool FieldNamesAreUnique() {
    constexpr auto kNames = FieldNames<T>();
    for (std::size_t i = 0; i < kNames.size(); ++i)
        for (std::size_t j = i + 1; j < kNames.size(); ++j)
            if (kNames[i] == kNames[j]) return false;
    return true;
}

template <class T>
constexpr bool HasFieldNamed(std::string_view name) {
    for (std::string_view n : FieldNames<T>())
        if (n == name) return true;
    return false;
}

// Left without a type member on purpose: that absence is what makes IsRef false for everything but
// Ref<T>. VectorElement and IsVector work the same way.
template <class T>
struct RefTarget {};
template <class T>
struct RefTarget<Ref<T>> {
    using type = T;
};
template <class T>
concept IsRef = requires { typename RefTarget<T>::type; };

template <class T>
struct VectorElement {};
template <class E, class A>
struct VectorElement<std::vector<E, A>> {
    using type = E;
};
template <class T>
concept IsVector = requires { typename VectorElement<T>::type; };

// Depends on T so that the static_assert using it fires only when a type really reaches that
// branch, not when the template is merely parsed.
template <class T>
inline constexpr bool kUnsupportedField = false;

template <class E>
struct EnumTable {
    static constexpr auto kEntries = EnumNames(E{});
    // The names are copied out of the name and value entries because enumNames needs them
    // contiguous. Both arrays keep one order, so an index found in kNames picks the right value in
    // kEntries.
    static constexpr auto kNames = [] {
        std::array<std::string_view, kEntries.size()> n{};
        for (std::size_t i = 0; i < kEntries.size(); ++i) n[i] = kEntries[i].name;
        return n;
    }();
};

// Types are matched exactly, so an unsigned or a short member ends at the static_assert instead of
// being read as an int. A new kind needs its branch here before the record branch if its type also
// has a Fields() table.
template <class M>
ValueInfo MakeValueInfo() {
    ValueInfo info;
    if constexpr (std::is_same_v<M, bool>)
        info.kind = ValueKind::Bool;
    else if constexpr (std::is_same_v<M, int>)
        info.kind = ValueKind::Int;
    else if constexpr (std::is_same_v<M, float>)
        info.kind = ValueKind::Float;
    else if constexpr (std::is_same_v<M, double>)
        info.kind = ValueKind::Double;
    else if constexpr (std::is_same_v<M, std::string>)
        info.kind = ValueKind::String;
    else if constexpr (std::is_same_v<M, Vec2>)
        info.kind = ValueKind::Vector2;
    else if constexpr (std::is_same_v<M, Vec3>)
        info.kind = ValueKind::Vector3;
    else if constexpr (std::is_same_v<M, Vec4>)
        info.kind = ValueKind::Vector4;
    else if constexpr (std::is_same_v<M, Quat>)
        info.kind = ValueKind::Rotation;
    else if constexpr (std::is_same_v<M, Int2>)
        info.kind = ValueKind::IntPair;
    else if constexpr (std::is_same_v<M, LayerMask>)
        info.kind = ValueKind::Mask;
    else if constexpr (std::is_same_v<M, AnimationCurve>)
        info.kind = ValueKind::Curve;
    else if constexpr (std::is_enum_v<M>) {
        static_assert(NamedEnum<M>, "an enum field needs an EnumNames overload (see platform/fields.h)");
        info.kind = ValueKind::Enum;
        info.typeName = ShortTypeName<M>();
        info.enumNames = EnumTable<M>::kNames;
        info.setEnum = [](void* slot, std::size_t i) {
            *static_cast<M*>(slot) = EnumTable<M>::kEntries[i].value;
        };
    } else if constexpr (std::is_pointer_v<M>) {
        using A = std::remove_cv_t<std::remove_pointer_t<M>>;
        static_assert(std::derived_from<A, Asset>, "a pointer field must point to a shared asset type");
        info.kind = ValueKind::AssetRef;
        info.typeName = ShortTypeName<A>();
        info.setAsset = [](void* slot, Asset* asset) {
            // The cast result alone cannot tell a null asset from one of the wrong type, so the
            // next line tests both. Only a mismatch returns early, leaving the slot as it was.
            A* typed = asset == nullptr ? nullptr : dynamic_cast<A*>(asset);
            if (asset != nullptr && typed == nullptr) return false;
            *static_cast<M*>(slot) = typed;
            return true;
        };
    } else if constexpr (IsRef<M>) {
        using T = typename RefTarget<M>::type;
        // GameObject is split off because it is not a component: the target itself is stored, with
        // no GetComponent lookup that could fail.
        if constexpr (std::is_same_v<T, GameObject>) {
            info.kind = ValueKind::ObjectRef;
            info.typeName = "GameObject";
            info.setRef = [](void* slot, GameObject* target) {
                *static_cast<M*>(slot) = M(target);
                return true;
            };
        } else {
            static_assert(std::derived_from<T, Component>,
                          "a Ref field must name GameObject or a component type");
            info.kind = ValueKind::ComponentRef;
            info.typeName = ShortTypeName<T>();
            info.setRef = [](void* slot, GameObject* target) {
                T* component = target == nullptr ? nullptr : target->GetComponent<T>();
                if (target != nullptr && component == nullptr) return false;
                *static_cast<M*>(slot) = M(component);
                return true;
            };
        }
    } else if constexpr (IsVector<M>) {
        using E = typename VectorElement<M>::type;
        // std::vector<bool> packs its elements and has no bool objects to point at, which
        // arrayElement needs.
        static_assert(!std::is_same_v<E, bool>, "std::vector<bool> cannot be a field; use std::vector<int>");
        info.kind = ValueKind::Array;
        info.element = &ValueInfoOf<E>;
        info.resetArray = [](void* slot, std::size_t size) {
            auto& v = *static_cast<M*>(slot);
            // resize alone would keep old elements: an array defaulting to three entries and reset
            // to 2 would still hold its first two default entries' values, which would show
            // through wherever content leaves a field out.
            v.clear();
            v.resize(size);
        };
        info.arrayElement = [](void* slot, std::size_t i) -> void* { return &(*static_cast<M*>(slot))[i]; };
    } else if constexpr (HasFieldTable<M>) {
        info.kind = ValueKind::Record;
        info.typeName = ShortTypeName<M>();
        info.record = &RecordInfoOf<M>;
    } else {
        static_assert(kUnsupportedField<M>,
                      "this member type cannot be a designer-set field (see platform/fields.h)");
    }
    return info;
}

// Owner is deduced from the table entry, not from the type being described, so an inherited entry
// still names the base that declared it.
template <class Owner, class Member>
constexpr std::string_view DeclaringTypeOf(const Field<Owner, Member>&) {
    return ShortTypeName<Owner>();
}

template <class T, std::size_t I>
FieldInfo FieldInfoAt() {
    // Static, so the lambda below can use it without a capture; a capturing lambda would not
    // convert to the plain function pointer in FieldInfo.
    static constexpr auto kField = std::get<I>(FieldTableOf<T>());
    using Member = std::remove_cvref_t<decltype(std::declval<T&>().*(kField.member))>;
    static_assert(kField.rule == FieldRule::None || std::is_same_v<Member, std::string>,
                  "FieldRule::Unique, File and Image apply to std::string fields");
    // The address function casts owner straight from void* to T*, with no base adjustment. The
    // pointer must therefore have been made from a T*, as componentObject and assetObject in
    // ContentType do.
    return {kField.name,
            &ValueInfoOf<Member>,
            [](void* owner) -> void* { return &(static_cast<T*>(owner)->*(kField.member)); },
            kField.rule,
            kField.range,
            DeclaringTypeOf(kField)};
}

}  // namespace detail

template <class T>
const ValueInfo& ValueInfoOf() {
    // Built on the first call and shared by every field of this type, so the returned reference
    // stays valid for later calls.
    static const ValueInfo info = detail::MakeValueInfo<T>();
    return info;
}

template <class T>
const RecordInfo& RecordInfoOf() {
    static_assert(detail::FieldNamesAreUnique<T>(), "a field name appears twice in Fields()");
    // Must be static, because info below keeps only a span over it. Filling it stores the
    // addresses of the ValueInfoOf functions without calling them, so a record holding an array of
    // itself does not re-enter this initialisation.
    static const auto fields = []<std::size_t... I>(std::index_sequence<I...>) {
        return std::array<FieldInfo, sizeof...(I)>{detail::FieldInfoAt<T, I>()...};
    }(std::make_index_sequence<detail::kFieldCount<T>>{});
    static const RecordInfo info{ShortTypeName<T>(), fields};
    return info;
}

}  // namespace sf
