#pragma once
// Builds the objects of content files as template objects (which never run) and binds their fields.
// Building and binding are separate passes: every object, template and asset exists before the first
// reference is resolved, so files may refer to each other in any order.
#include "content/content_error.h"
#include "content/json_file.h"
#include "content/type_registry.h"
#include "content/value_reader.h"

#include <deque>
#include <initializer_list>
#include <string>
#include <unordered_map>
#include <vector>

namespace sf {

/// A template as authored: its entry in a template file, and the world template built from it.
struct TemplateSource {
    std::string file;
    const Json* entry = nullptr;
    GameObject* compiled = nullptr;
};

struct ContentIndex {
    std::unordered_map<std::string, Asset*> assets;
    std::unordered_map<std::string, TemplateSource> templates;
};

/// The objects one reference may name: those of one scene, of one template (or of one placement of it),
/// or none at all for shared assets. Paths run from the scope's root objects ("Player/Sword"); ids are the
/// objects' "id" entries.
class Scope {
public:
    enum class Kind { Scene, Template, Assets };

    /// A template scope knows the template it builds and the scope it was placed from, so a reference to
    /// that template (or to one around it) can lead to the copy being built, as Instantiate re-points it.
    Scope(std::string file, Kind kind, const Scope* outer = nullptr, std::string templateName = {})
        : file_(std::move(file)), kind_(kind), outer_(outer), templateName_(std::move(templateName)) {}

    const std::string& File() const { return file_; }
    Kind kind() const { return kind_; }
    void SetRoot(GameObject* root) { root_ = root; }
    /// The root built for `templateName` by this scope or one it was placed from, or null.
    GameObject* EnclosingCopyOf(const std::string& templateName) const;
    void Add(GameObject& object, std::string path);
    /// False when another object of the scope already has the id.
    bool AddId(const std::string& id, GameObject& object);
    const std::string& PathOf(const GameObject& object) const;
    /// The objects at `path` (several when siblings share a name).
    const std::vector<GameObject*>* AtPath(const std::string& path) const;
    GameObject* WithId(const std::string& id) const;

private:
    std::string file_;
    Kind kind_;
    const Scope* outer_;
    std::string templateName_;
    GameObject* root_ = nullptr;
    std::unordered_map<std::string, std::vector<GameObject*>> byPath_;
    std::unordered_map<std::string, GameObject*> byId_;
    std::unordered_map<const GameObject*, std::string> pathOf_;
};

class ObjectBuilder {
public:
    ObjectBuilder(const TypeRegistry& types, ContentErrors& errors, World& world, ContentIndex& index)
        : types_(types), errors_(errors), world_(world), index_(index) {}

    Scope& NewScope(std::string file, Scope::Kind kind, const Scope* outer = nullptr,
                    std::string templateName = {});

    /// Builds an object entry (or a template placement) with its children and default components under
    /// `parent` (a template object, or null for a template root). Field values are queued for BindAll.
    /// Returns null when the entry is too broken to make an object.
    GameObject* Build(const Json& entry, Scope& scope, Transform* parent);
    /// Builds a template's own world template.
    GameObject* BuildTemplate(const std::string& name, const TemplateSource& source);

    /// Queues the fields of an asset entry (all but "type" and "name").
    void QueueAssetFields(Asset& asset, const ContentType& type, const Json& entry, const Scope& scope);

    /// Reads every queued field value, in the order queued: a template's own values first, then the
    /// overrides of the placement that holds it.
    void BindAll();

private:
    /// What holds the field values, which decides the keys beside them that are not fields.
    enum class Entry { Asset, Component, Override };

    struct FieldJob {
        const Scope* scope;
        GameObject* owner;  // null for assets
        const RecordInfo* record;
        void* object;
        const Json* members;
        std::string path;
        std::string fieldPrefix;
        Entry entry;
    };

    GameObject* BuildObject(const Json& entry, Scope& scope, Transform* parent, const std::string& parentPath,
                            int depth);
    GameObject* BuildPlacement(const Json& entry, Scope& scope, Transform* parent,
                               const std::string& parentPath, int depth);
    void BuildComponents(const Json& list, GameObject& object, const Scope& scope, const std::string& path);
    void ApplyOverrides(const Json& overrides, GameObject& root, const Scope& outer, const Scope& inner,
                        const std::string& path);
    /// id, active, layer, position, rotation, scale: whichever the entry gives.
    void ReadObjectProperties(const Json& entry, GameObject& object, Scope& scope, const std::string& path);
    bool CheckKeys(const Json& entry, std::initializer_list<std::string_view> allowed,
                   const std::string& file, const std::string& path, std::string_view what);
    void RegisterTree(GameObject& object, const std::string& path, Scope& scope);
    std::string ReadName(const Json& entry, const std::string& file, const std::string& parentPath);

    const TypeRegistry& types_;
    ContentErrors& errors_;
    World& world_;
    ContentIndex& index_;
    std::deque<Scope> scopes_;  // jobs point at scopes
    std::vector<FieldJob> jobs_;
    std::vector<std::string> placing_;  // templates being built, innermost last
};

}  // namespace sf
