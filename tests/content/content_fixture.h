/*
 * Builds the setting for content tests: sample types, a registry of them, and a fixture that feeds
 * JSON texts to the loader. A type names its loadable members in a static Fields(), and a derived
 * type puts its base's list before its own. RegisterTestTypes makes the types known to a registry,
 * and Load hands the named texts, that registry and the current world to LoadContent. Tests then
 * load a scene by name and look up the objects or assets it left in the world. The world and the
 * layer table outlive a single test, so the fixture resets both before and after it.
 */
#pragma once
// Component and asset types of the tests' own, shaped like the game's (a drop kind, need records, a mover
// that refers to objects and components, a derived turret), and a fixture that loads content from memory.
#include "content/content_loader.h"
#include "content/type_registry.h"
#include "engine/current_world.h"
#include "engine/world.h"
#include "platform/animation_curve.h"
#include "platform/fields.h"
#include "platform/layers.h"
#include "platform/scene.h"
#include "runtime/runtime.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace sf::test {

enum class Tool { Sword, Pickaxe, Axe };
// The argument only picks the overload for Tool; its value is not read. The strings are what
// content writes, so "tool": "Pickaxe" becomes Tool::Pickaxe.
constexpr auto EnumNames(Tool) {
    return std::array{EnumName{"Sword", Tool::Sword}, EnumName{"Pickaxe", Tool::Pickaxe},
                      EnumName{"Axe", Tool::Axe}};
}

class Kind : public Asset {
public:
    // The sf:: on the inner call matters here and in the types below: inside the class, a bare
    // Fields would find this member and not the namespace function.
    static constexpr auto Fields() {
        return sf::Fields(Field{"Name", &Kind::Name, FieldRule::Unique}, Field{"Icon", &Kind::Icon});
    }
    std::string Name;
    // Stone in kKinds gives no Icon and so keeps this value.
    std::string Icon = "none";
};

class LevelList : public Asset {
public:
    static constexpr auto Fields() { return sf::Fields(Field{"totalLevels", &LevelList::totalLevels}); }
    int totalLevels = 0;
};

struct Count {
    // Points at an asset held elsewhere. Content writes the asset's name, and a record that leaves
    // it out keeps null.
    const Kind* Drop = nullptr;
    // A member may share its struct's name only while the struct declares no constructor, so
    // adding one to Count would stop this compiling.
    int Count = 0;
    static constexpr auto Fields() {
        return sf::Fields(Field{"Drop", &Count::Drop}, Field{"Count", &Count::Count});
    }
};

// Upgrade refers to Mover, and Turret both derives from Mover and holds Upgrades, so the name has
// to be known before either.
class Mover;

struct Upgrade {
    std::vector<Count> Drop;
    // Can lead to a component inside a template as well, written as {"template": "Mover T"}.
    Ref<Mover> Tower;
    static constexpr auto Fields() {
        return sf::Fields(Field{"Drop", &Upgrade::Drop}, Field{"Tower", &Upgrade::Tower});
    }
};

/// Notes at awake what its references lead to, to show awake runs with the scene complete.
class Mover : public Component {
public:
    static constexpr auto Fields() {
        return sf::Fields(Field{"moveSpeed", &Mover::moveSpeed}, Field{"target", &Mover::target},
                          Field{"partner", &Mover::partner}, Field{"kind", &Mover::kind});
    }
    // Copies the names rather than the references, so a test can later see what was reachable at
    // this moment. A reference that leads nowhere is noted as "none".
    void Awake() override {
        awakeTarget = target ? target->Name() : "none";
        awakePartner = partner ? partner->gameObject().Name() : "none";
    }

    float moveSpeed = 3.5f;
    Ref<GameObject> target;
    Ref<Mover> partner;
    const Kind* kind = nullptr;
    // Neither awake string is in Fields(), so content cannot set them. They stay empty until Awake
    // runs, which tells "not yet awake" apart from "none".
    std::string awakeTarget;
    std::string awakePartner;
};

class Turret : public Mover {
public:
    static constexpr auto Fields() {
        return sf::Fields(Mover::Fields(), Field{"range", &Turret::range},
                          Field{"upgrades", &Turret::upgrades});
    }
    float range = 10.0f;
    std::vector<Upgrade> upgrades;
};

/// A deposit-point-like component whose id keys saved data; a gate is one kind of point.
class Point : public Component {
public:
    static constexpr auto Fields() { return sf::Fields(Field{"id", &Point::id, FieldRule::Unique}); }
    std::string id;
};

class Gate : public Point {
public:
    // Taking in Point::Fields() also brings the Unique rule on id along to gates.
    static constexpr auto Fields() { return sf::Fields(Point::Fields(), Field{"open", &Gate::open}); }
    bool open = false;
};

class Vault : public Asset {
public:
    static constexpr auto Fields() {
        return sf::Fields(Field{"allMovers", &Vault::allMovers}, Field{"main", &Vault::main});
    }
    // An entry may lead to a class derived from Mover; one test puts a Turret here.
    std::vector<Ref<Mover>> allMovers;
    const Kind* main = nullptr;
};

/// A field of every kind content can set.
class EveryKind : public Component {
public:
    // A new member has to be listed here too, or content cannot set it. Only copies and spans
    // carry a Range, one on a single number and the other on a list of vectors.
    static constexpr auto Fields() {
        return sf::Fields(Field{"flag", &EveryKind::flag}, Field{"count", &EveryKind::count},
                          Field{"speed", &EveryKind::speed}, Field{"precise", &EveryKind::precise},
                          Field{"label", &EveryKind::label}, Field{"tool", &EveryKind::tool},
                          Field{"flat", &EveryKind::flat}, Field{"offset", &EveryKind::offset},
                          Field{"tint", &EveryKind::tint}, Field{"shade", &EveryKind::shade},
                          Field{"turn", &EveryKind::turn}, Field{"gridSize", &EveryKind::gridSize},
                          Field{"mask", &EveryKind::mask}, Field{"curve", &EveryKind::curve},
                          Field{"kind", &EveryKind::kind}, Field{"target", &EveryKind::target},
                          Field{"mover", &EveryKind::mover}, Field{"need", &EveryKind::need},
                          Field{"floats", &EveryKind::floats}, Field{"needs", &EveryKind::needs},
                          Field{"targets", &EveryKind::targets}, Field{"rows", &EveryKind::rows},
                          Field{"upgrade", &EveryKind::upgrade},
                          Field{"copies", &EveryKind::copies, Range{0, 100}},
                          Field{"spans", &EveryKind::spans, Range{0.5, 10}});
    }
    bool flag = false;
    // Several defaults, such as this 1, "default" and {1, 1}, differ from zero or empty, so a test
    // can tell a kept initialiser from a cleared value. FieldsLeftOutKeepTheirInitialisers expects
    // these exact values.
    int count = 1;
    float speed = 1.0f;
    double precise = 1.0;
    std::string label = "default";
    Tool tool = Tool::Sword;
    Vec2 flat{0.0f};
    Vec3 offset{0.0f};
    Color tint{1.0f};
    Color shade{1.0f};
    Quat turn = kIdentity;
    Int2 gridSize{1, 1};
    LayerMask mask;
    AnimationCurve curve;
    const Kind* kind = nullptr;
    Ref<GameObject> target;
    Ref<Mover> mover;
    Count need;
    std::vector<float> floats;
    std::vector<Count> needs;
    std::vector<Ref<GameObject>> targets;
    std::vector<std::vector<int>> rows;
    Upgrade upgrade;
    int copies = 0;
    std::vector<Vec2> spans;
};

// Count and Upgrade are not registered: they are plain records, reached only through the fields
// that hold them.
inline void RegisterTestTypes(TypeRegistry& types) {
    types.AddAsset<Kind>();
    types.AddAsset<LevelList>();
    types.AddAsset<Vault>();
    types.AddComponent<Mover>();
    types.AddComponent<Turret>();
    types.AddComponent<EveryKind>();
    types.AddComponent<Point>();
    types.AddComponent<Gate>();
}

// Tests rely on these numbers: "Enemy" must give layer 9, and a mask of Player and Enemy must give
// bits 8 and 9.
inline const char* const kProject = R"({"layers": {"Default": 0, "Player": 8, "Enemy": 9}})";
inline const char* const kKinds = R"({"assets": [
    {"type": "Kind", "name": "Wood", "Name": "Wood", "Icon": "wood.png"},
    {"type": "Kind", "name": "Stone", "Name": "Stone"}]})";

/// A fresh world and layer table per test, and the test types in a registry of the test's own.
class ContentTest : public ::testing::Test {
protected:
    // The reset comes first so that nothing left by an earlier test in the same process is seen.
    // The registry starts empty, as each test gets a new fixture object.
    void SetUp() override {
        ResetWorld();
        RegisterTestTypes(types);
    }
    void TearDown() override { ResetWorld(); }

    static void ResetWorld() {
        detail::CurrentWorld().Reset();
        Layers::Reset();
    }

    /// Loads the files, adding project.json unless one is given.
    LoadedContent Load(std::vector<ContentSource> files) {
        // A project.json anywhere in the list counts, matched by its exact name. The default one
        // goes to the front, and faults are returned unjudged, so tests that expect faults call
        // this directly.
        bool hasProject = false;
        for (const ContentSource& f : files) hasProject = hasProject || f.name == "project.json";
        if (!hasProject) files.insert(files.begin(), {"project.json", kProject});
        return LoadContent(sf::detail::CurrentWorld(), files, types);
    }

    /// Loads and expects no fault, printing the faults otherwise.
    LoadedContent LoadSound(std::vector<ContentSource> files) {
        // ADD_FAILURE marks the test as failed but lets it run on, so each fault is printed and
        // the content is still returned.
        LoadedContent content = Load(std::move(files));
        for (const ContentError& e : content.errors) ADD_FAILURE() << e.ToString();
        return content;
    }

    // Gives the first match in the order FindObjectsOfType returns, or null when no object of that
    // name carries a T.
    template <class T>
    static T* FindIn(const std::string& name) {
        for (T* c : FindObjectsOfType<T>())
            if (c->gameObject().Name() == name) return c;
        return nullptr;
    }

    TypeRegistry types;
    Runtime runtime;  // last, so it ends first, while what it points at still exists
};

}  // namespace sf::test
