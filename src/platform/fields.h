#pragma once
// Designer-set fields. A component, shared asset or plain record declares its designer-set fields once, in
// a table that content loading and `content check` read; fields are matched by name, never by position.
//
//     class Drop : public Component {
//     public:
//         static constexpr auto Fields() {
//             return sf::Fields(sf::Field{"moveSpeed", &Drop::moveSpeed},
//                               sf::Field{"dropInfo", &Drop::dropInfo});
//         }
//     private:
//         float moveSpeed = 12.0f;             // the initialiser is the default when content leaves it out
//         const DropInfo* dropInfo = nullptr;
//     };
//
// A derived type lists its base's table first: `sf::Fields(TakeDrop::Fields(), sf::Field{...}, ...)`.
// The content kind follows from the member's type:
//   bool, int, float, double, std::string
//   Vec2, Vec3 [x, y, z], Color / Vec4 [r, g, b, a] or "#rrggbb(aa)", Quat (Euler degrees [x, y, z]),
//   Int2 [x, y], LayerMask (array of layer names), AnimationCurve (array of keys)
//   a scoped enum that declares EnumNames (below), written by name
//   T* / const T* with T a shared asset type: the asset's name
//   Ref<GameObject> / Ref<C> with C a component type: an object of the same file (or a template); for Ref<C>
//     the first C on that object
//   a plain record type with its own static Fields(): a JSON object
//   std::vector of any of these (not std::vector<bool>): a JSON array
// Transform fields are declared as Ref<GameObject>: a copy of a template re-points Refs into the copy,
// which a raw pointer would not get.
//
// A field may carry a rule: `sf::Field{"id", &TakeDrop::id, sf::FieldRule::Unique}`, or the range its numbers
// must keep: `sf::Field{"maxParticles", &ParticleSystem::maxParticles, sf::Range{0, 10000}}` (for a vector or
// an integer pair each of its numbers, for an array each element's).
//
// The table is used where the type is registered (content/type_registry.h); that file must see the complete
// types of referenced assets and components.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>
#include <tuple>

namespace sf {

/// What content checking demands of a field's values beyond their kind.
enum class FieldRule : uint8_t {
    None,
    /// A string that no other component of the declaring type (or a type derived from it) in the same scene
    /// may have, or, for an asset field, no other asset: the ids save data is keyed by, drop kind names.
    Unique,
    /// A string naming a file inside the content folder, relative to it ("" for none): the file must be
    /// there, a regular file, and within the content size cap.
    File,
    /// A File that holds a picture the game can decode (PNG), of at most 4096 by 4096 pixels.
    Image,
};

/// The numbers content may give a field, both ends included. Fields whose size or count the game allocates
/// or loops over have one a designer would never need to pass, so no content value can exhaust memory or
/// time.
struct Range {
    double min = -std::numeric_limits<double>::infinity();
    double max = std::numeric_limits<double>::infinity();
};

/// Seconds between two repeats of something the game does on a schedule (a shot, a strike, a swing, a
/// respawn) or before it does it. Zero, a negative or a denormal number would repeat it every frame; no
/// design needs less than a twentieth of a second, or more than a day.
inline constexpr Range kIntervalRange{0.05, 86400};

/// The most elements a designer-set list may hold. The game walks its lists every frame, some of them
/// against each other, so a list repeated a thousand times slows frames to seconds; levels use a dozen.
inline constexpr std::size_t kMaxListLength = 64;

/// One designer-set field: the name it has in content files and the member that holds it.
template <class Owner, class Member>
struct Field {
    constexpr Field(std::string_view fieldName, Member Owner::*fieldMember,
                    FieldRule fieldRule = FieldRule::None)
        : name(fieldName), member(fieldMember), rule(fieldRule) {}
    constexpr Field(std::string_view fieldName, Member Owner::*fieldMember, Range fieldRange)
        : name(fieldName), member(fieldMember), range(fieldRange) {}

    std::string_view name;
    Member Owner::*member;
    FieldRule rule = FieldRule::None;
    Range range{};
};

namespace detail {
template <class T>
struct IsFieldTuple : std::false_type {};
template <class... Fs>
struct IsFieldTuple<std::tuple<Fs...>> : std::true_type {};

template <class Part>
constexpr auto AsFieldTuple(Part part) {
    if constexpr (IsFieldTuple<Part>::value)
        return part;
    else
        return std::tuple{part};
}
}  // namespace detail

/// The field table of a type, in declaration order. Each argument is a Field or a base type's table.
template <class... Parts>
constexpr auto Fields(Parts... parts) {
    return std::tuple_cat(detail::AsFieldTuple(parts)...);
}

/// One value of a scoped enum as content names it. An enum used as a field declares its names with an
/// overload found by argument lookup, next to the enum:
///     constexpr auto EnumNames(PlayerWeaponType) {
///         return std::array{sf::EnumName{"Sword", PlayerWeaponType::Sword},
///                           sf::EnumName{"Axe", PlayerWeaponType::Axe}};
///     }
template <class E>
struct EnumName {
    std::string_view name;
    E value;
};
template <class E>
EnumName(std::string_view, E) -> EnumName<E>;

}  // namespace sf
