#pragma once
// Real game scenes for tests: the runtime, physics and tweens as the game runs them, stepped frame by frame
// with a known delta, and game objects built the way the bundled content builds them (a capsule player on a
// dynamic body, trigger pads for deposit points, drop templates with trigger spheres). Services are the
// in-memory store and the recording analytics and haptics, installed for each test and removed after it.
#include "analytics/recording_analytics.h"
#include "core/game_vault_manager.h"
#include "economy/resource.h"
#include "economy/take_drop.h"
#include "items/drop.h"
#include "items/drop_count.h"
#include "items/drop_info.h"
#include "platform/animator.h"
#include "platform/camera.h"
#include "platform/haptics.h"
#include "platform/particles.h"
#include "platform/physics.h"
#include "platform/scene.h"
#include "platform/services.h"
#include "platform/ui_widgets.h"
#include "player/player_move_controller.h"
#include "runtime/runtime.h"
#include "storage/memory_settings_store.h"
#include "widgets/loot_effect.h"
#include "widgets/store_ui_element.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

namespace sf::test {

/// The fixed physics step of every game scene test, and the frame delta unless a test says otherwise.
inline constexpr float kStep = 0.02f;
/// The same step on the clock's own scale (seconds as a double).
inline constexpr double kFrame = static_cast<double>(kStep);

/// A list that can be filled with the elements of `V`, another kind of list (one kept in object memory).
template <class List, class V>
concept TakesElementsOf = requires(List& list, const V& value) {
    typename List::value_type;
    typename V::value_type;
    list.assign(value.begin(), value.end());
} && std::is_constructible_v<typename List::value_type, const typename V::value_type&>;

template <class List, class V>
void AssignElements(List& list, const V& value) {
    list.assign(value.begin(), value.end());
}

/// Sets a designer-set field by its content name, through the type's own field table, as content loading
/// does. A name the table lacks, or a value the field cannot take, fails the test.
template <class C, class V>
void SetField(C& component, std::string_view name, const V& value) {
    int matched = 0;
    std::apply(
        [&](const auto&... field) {
            (
                [&] {
                    if (field.name != name) return;
                    using Member = std::remove_reference_t<decltype(component.*(field.member))>;
                    if constexpr (std::is_assignable_v<Member&, const V&>) {
                        component.*(field.member) = value;
                        ++matched;
                    } else if constexpr (TakesElementsOf<Member, V>) {
                        AssignElements(component.*(field.member), value);
                        ++matched;
                    } else {
                        ADD_FAILURE() << "field '" << name << "' cannot take this value";
                    }
                }(),
                ...);
        },
        C::Fields());
    if (matched == 0) ADD_FAILURE() << "no field named '" << name << "'";
}

/// The children of `parent` that are not on their way out (destruction takes effect at the end of a frame).
std::vector<GameObject*> LiveChildren(const GameObject& parent);
/// The count text of every live row under `rows`, in row order.
std::vector<std::string> RowTexts(const GameObject& rows);
/// The icon of every live row under `rows`, in row order.
std::vector<const Sprite*> RowIcons(const GameObject& rows);

/// A settings store that keeps, besides the values, a journal of every write ("set <key>") and flush
/// ("flush") and transaction ("begin", "commit") in order, so tests can check the order in which progress is
/// written and which writes are one change.
class JournalingSettingsStore final : public SettingsStore {
public:
    bool HasKey(std::string_view key) const override { return values.HasKey(key); }
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const override {
        return values.GetString(key, defaultValue);
    }
    int32_t GetInt(std::string_view key, int32_t defaultValue = 0) const override {
        return values.GetInt(key, defaultValue);
    }
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const override {
        return values.GetFloat(key, defaultValue);
    }
    void SetString(std::string_view key, std::string_view value) override;
    void SetInt(std::string_view key, int32_t value) override;
    void SetFloat(std::string_view key, float value) override;
    void DeleteKey(std::string_view key) override;
    void DeleteAll() override;
    void Flush() override;
    void BeginTransaction() override;
    void CommitTransaction() override;

    MemorySettingsStore values;
    std::vector<std::string> journal;
};

/// The player as the bundled template builds it, with handles on the parts tests look at.
struct PlayerRig {
    PlayerMoveController& controller;
    Rigidbody& body;
    Animator& animator;
    GameObject& storePanel;  // storeCanvasContainer, a screen panel of its own
    GameObject& stack;       // stackContainer, on the back
    Slider& hpBar;
    GameObject& sword;
    GameObject& pickaxe;
    GameObject& axe;
};

/// A deposit point (TakeDrop or one of its kinds) on a trigger pad, with its need canvas.
template <class T>
struct PointRig {
    T& point;
    GameObject& rows;    // dropContainer
    GameObject& marker;  // the one object of showOnNeedDrop
};

/// A resource node on a solid box collider, its pieces and the object it switches off on every hit.
struct NodeRig {
    Resource& node;
    Collider& collider;
    std::vector<GameObject*> pieces;
    GameObject& leaves;  // toggleOffOnCollected
};

/// A fresh runtime per test with the game's layers, services, the vault, three drop kinds with their
/// templates in the vault's catalogue, and the store row and loot label templates.
class GameSceneTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    World& world() { return runtime.world(); }
    void Frame(float dt = kStep) { world().RunFrame(dt); }
    /// Frames of `dt` until at least `seconds` have passed.
    void RunFor(float seconds, float dt = kStep);
    /// Runs frames of `dt` until `done` holds after a frame, at most `limitSeconds`; returns whether it held.
    bool RunUntil(const std::function<bool()>& done, float limitSeconds, float dt = kStep);
    /// The joystick's axes from now on (x right, y up the screen = world +z).
    void Stick(Vec2 move);

    /// A drop template of `kind` as the bundled drops are built (trigger sphere, kinematic body), not yet in
    /// the vault's catalogue.
    Drop& MakeDropTemplate(const DropInfo& kind, const std::string& name);
    /// The player at `at`, configured by `configure` before its start runs (next frame).
    PlayerRig SpawnPlayer(Vec3 at, const std::function<void(PlayerMoveController&)>& configure = {});
    /// A deposit point of kind T with id and needs at `at`; `configure` runs before its start (next frame).
    template <class T = TakeDrop>
    PointRig<T> SpawnPoint(const std::string& id, Vec3 at, std::vector<DropCount> needs,
                           const std::type_identity_t<std::function<void(T&)>>& configure = {});
    /// A resource node at `at` harvested with `tool`, yielding `drop`, with `pieces` pieces.
    NodeRig SpawnNode(Vec3 at, PlayerWeaponType tool, Drop& drop, int pieces, float respawnTime = 10.0f);
    /// The main camera, high behind the origin as the level rig places it.
    Camera& SpawnCamera();

    /// Every active drop copy at the scene's top level (loose, rising or flying; not the stack's).
    std::vector<Drop*> LooseDrops() const;
    int Vibrations(int milliseconds) const;
    int HapticCalls(RecordingHaptics::Kind kind) const;

    JournalingSettingsStore settings;
    RecordingEventAnalytics events;
    RecordingProgressionAnalytics progression;
    RecordingHaptics haptics;

    GameVaultManager* vault = nullptr;
    DropInfo* wood = nullptr;
    DropInfo* stone = nullptr;
    DropInfo* crystal = nullptr;
    Sprite* woodIcon = nullptr;
    Sprite* stoneIcon = nullptr;
    Sprite* crystalIcon = nullptr;
    Drop* woodDrop = nullptr;
    Drop* stoneDrop = nullptr;
    Drop* crystalDrop = nullptr;
    StoreUIElement* rowTemplate = nullptr;
    LootEffect* labelTemplate = nullptr;

private:
    struct PointParts {
        GameObject* canvas;
        GameObject* rows;
        GameObject* marker;
    };
    /// The pad's trigger, the canvas with its rows container, and the ring shown while the point needs drops.
    PointParts BuildPointParts(GameObject& object);
    Runtime runtime;  // last, so it ends first, while what it points at still exists
};

template <class T>
PointRig<T> GameSceneTest::SpawnPoint(const std::string& id, Vec3 at, std::vector<DropCount> needs,
                                      const std::type_identity_t<std::function<void(T&)>>& configure) {
    GameObject& object = CreateObject(id);
    object.transform().SetPosition(at);
    if (auto layer = Layers::IndexOf("Deposit")) object.SetLayer(*layer);
    T& point = object.template AddComponent<T>();
    const PointParts parts = BuildPointParts(object);
    SetField(point, "id", id);
    SetField(point, "needDrops", needs);
    SetField(point, "dropContainer", parts.rows);
    SetField(point, "canvasTransform", parts.canvas);
    SetField(point, "showOnNeedDrop", std::vector<Ref<GameObject>>{parts.marker});
    SetField(point, "dropPrefab", rowTemplate);
    SetField(point, "isLockedOnLosePlayerBase", true);
    SetField(point, "vaultManager", vault);
    SetField(point, "showCanvasRadius", 4.0f);
    SetField(point, "playerMask", LayerMask::FromNames({"Player"}));
    if (configure) configure(point);
    return {point, *parts.rows, *parts.marker};
}

}  // namespace sf::test
