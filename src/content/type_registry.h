#pragma once
// The component and shared-asset types content files may name, each with its field table. Every layer
// registers its types with one line per type, before content is loaded:
//     types.AddComponent<Drop>();          // content names it "Drop"
//     types.AddAsset<GameVaultManager>();
#include "content/field_info.h"
#include "engine/world.h"

#include <deque>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sf {

struct ContentType {
    enum class Category { Component, Asset };

    std::string name;
    Category category = Category::Component;
    const RecordInfo& (*fields)() = nullptr;

    // Components: attach a default-constructed one (to a template object: no awake runs); find the
    // registered type's object behind a Component, for the field addresses.
    const ComponentType* componentType = nullptr;
    Component& (*addComponent)(GameObject& object) = nullptr;
    void* (*componentObject)(Component& component) = nullptr;

    // Assets: add a default-constructed one to the world under its content name.
    Asset& (*addAsset)(World& world, std::string name) = nullptr;
    void* (*assetObject)(Asset& asset) = nullptr;
};

/// One fault a scene check found: on `object` (one of the scene's), in `field` ("Type.field[1].Name", may be
/// empty), what is wrong.
struct SceneFault {
    const GameObject* object = nullptr;
    std::string field;
    std::string message;
};

/// A rule over a whole scene that no single field can state (what one component needs of the rest of its
/// scene): given the scene's top objects as built from content, the faults it finds.
using SceneCheck = std::vector<SceneFault> (*)(std::span<const GameObject* const> roots);

/// The app fills one at start-up (RegisterGameTypes) and loads content with it; it holds no game state.
class TypeRegistry {
public:
    /// Registers a component type under `name` (by default its unqualified C++ name). Content names the type
    /// in "type" and sets its fields beside it, so no field may be called "type" or "enabled".
    template <class T>
    void AddComponent(std::string_view name = ShortTypeName<T>()) {
        static_assert(std::derived_from<T, Component>);
        static_assert(std::is_default_constructible_v<T>, "content makes components with their defaults");
        static_assert(std::is_copy_constructible_v<T>, "template copies copy-construct components");
        static_assert(!detail::HasFieldNamed<T>("type") && !detail::HasFieldNamed<T>("enabled"),
                      "\"type\" and \"enabled\" are taken by the component entry itself");
        Add({.name = std::string(name),
             .category = ContentType::Category::Component,
             .fields = &RecordInfoOf<T>,
             .componentType = &ComponentTypeOf<T>(),
             .addComponent = [](GameObject& object) -> Component& { return object.AddComponent<T>(); },
             .componentObject = [](Component& c) -> void* { return static_cast<T*>(&c); }});
    }

    /// Registers a shared-asset type. Content names the asset in "name" and the type in "type".
    template <class T>
    void AddAsset(std::string_view name = ShortTypeName<T>()) {
        static_assert(std::derived_from<T, Asset>);
        static_assert(std::is_default_constructible_v<T>, "content makes assets with their defaults");
        static_assert(!detail::HasFieldNamed<T>("type") && !detail::HasFieldNamed<T>("name"),
                      "\"type\" and \"name\" are taken by the asset entry itself");
        Add({.name = std::string(name),
             .category = ContentType::Category::Asset,
             .fields = &RecordInfoOf<T>,
             .addAsset = [](World& world, std::string assetName) -> Asset& {
                 return world.AddAsset<T>(std::move(assetName));
             },
             .assetObject = [](Asset& a) -> void* { return static_cast<T*>(&a); }});
    }

    const ContentType* Find(std::string_view name) const;
    /// The registered entry of a component's exact type, or null.
    const ContentType* FindComponent(const ComponentType& type) const;
    std::vector<std::string_view> Names(ContentType::Category category) const;
    /// Names registered more than once (the first registration stays); content loading reports them.
    const std::vector<std::string>& Conflicts() const { return conflicts_; }

    /// Adds a check that content loading runs on every scene; what it finds is reported as a fault of the
    /// scene's file, like any other.
    void AddSceneCheck(SceneCheck check) { sceneChecks_.push_back(check); }
    const std::vector<SceneCheck>& SceneChecks() const { return sceneChecks_; }

private:
    void Add(ContentType type);

    std::deque<ContentType> types_;  // stable addresses: loading keeps pointers to entries
    std::vector<std::string> conflicts_;
    std::vector<SceneCheck> sceneChecks_;
};

}  // namespace sf
