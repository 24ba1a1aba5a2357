/*
 * Turns JSON entries into game objects in two passes. Building creates the object tree, records
 * paths and ids in a Scope, attaches components and queues their fields as jobs; BindAll then
 * reads those fields, when objects that come later in the text already exist to be referred to. A
 * template placement is built afresh from the template's source in a scope of its own, then
 * registered again in the surrounding scope. Jobs point at scopes, objects and JSON, so these must
 * stay alive and in place until BindAll has run. Mistakes go to the error list, and building
 * carries on with what is left.
 */
#include "content/object_builder.h"

#include <algorithm>

namespace sf {

namespace {

// Depth counts from 0 at the root and the test is `>`, so depth 64 still builds and 65 is refused.
// A placement uses up a level as well: one at depth 3 puts the template's root at depth 4.
constexpr int kMaxDepth = 64;
// Levels are tens of metres across; a coordinate beyond this is a slip, and one far enough out would stall
// whatever walks or samples the way there.
constexpr Range kWorldExtent{-1000.0, 1000.0};
// Negative factors are within the range, so an object can be mirrored.
constexpr Range kScaleRange{-1000.0, 1000.0};

// An empty parent means the top of a scope, so a root's path is its bare name with no leading
// slash: "" and "Tank" give "Tank", then "Tank" and "Turret" give "Tank/Turret".
std::string JoinPath(const std::string& parent, const std::string& name) {
    return parent.empty() ? name : parent + "/" + name;
}

const char* ScopeNoun(Scope::Kind kind) { return kind == Scope::Kind::Scene ? "scene" : "template"; }

/// Resolves the references in the fields of one object (or asset) against its scope.
class ScopeResolver final : public ReferenceResolver {
public:
    // Keeps references only, so the scope and the index must outlive the resolver. `owner` is the
    // object that "." and "./" start from, and is null for the fields of an asset.
    ScopeResolver(const Scope& scope, const GameObject* owner, const ContentIndex& index)
        : scope_(scope), owner_(owner), index_(index) {}

    // Accepts {"template": name}, "#id", ".", "./path below the owner" or a path from the top of
    // the scope. The value must be an object or a string, since get<std::string>() throws on other
    // kinds. Each null result comes with a reason in `why`.
    GameObject* ResolveObject(const Json& value, std::string& why) const override {
        if (value.is_object()) return ResolveTemplate(value, why);
        const std::string text = value.get<std::string>();
        // This return has to stay ahead of the "." and "./" cases: an asset has no owner, and they
        // dereference it.
        if (scope_.kind() == Scope::Kind::Assets) {
            why = "a shared asset can refer only to templates ({\"template\": name}) and assets, not to " +
                  Quoted(text);
            return nullptr;
        }
        if (text.empty()) {
            why = "an empty reference; write null for none";
            return nullptr;
        }
        if (text[0] == '#') {
            GameObject* found = scope_.WithId(text.substr(1));
            if (found == nullptr)
                why = std::string("no object in this ") + ScopeNoun(scope_.kind()) + " has the id " +
                      Quoted(text.substr(1));
            return found;
        }
        // Relative forms are rewritten to full paths first, so one lookup serves them all. For an
        // owner at "Tank/Turret", "./Barrel" becomes "Tank/Turret/Barrel". A plain path in a
        // template starts with the name of the template's root.
        std::string path = text;
        if (text == ".")
            path = scope_.PathOf(*owner_);
        else if (text.starts_with("./"))
            path = JoinPath(scope_.PathOf(*owner_), text.substr(2));
        const std::vector<GameObject*>* found = scope_.AtPath(path);
        if (found == nullptr || found->empty()) {
            why = std::string("no object in this ") + ScopeNoun(scope_.kind()) + " is at the path " +
                  Quoted(path);
            return nullptr;
        }
        // Siblings may share a name and so a path; picking one would depend on their order, so the
        // reference is refused.
        if (found->size() > 1) {
            why = "the path " + Quoted(path) + " names " + std::to_string(found->size()) +
                  " objects; give the one meant an \"id\" and refer to it as \"#id\"";
            return nullptr;
        }
        return found->front();
    }

    Asset* FindAsset(std::string_view name) const override {
        const auto it = index_.assets.find(std::string(name));
        return it == index_.assets.end() ? nullptr : it->second;
    }

private:
    GameObject* ResolveTemplate(const Json& value, std::string& why) const {
        const auto name = value.find("template");
        if (value.size() != 1 || name == value.end() || !name->is_string()) {
            why = "a template reference is {\"template\": name}, got " + value.dump();
            return nullptr;
        }
        // Inside a placed copy, a reference to the template it came from means that copy and not
        // the compiled template, so this is tried before the index.
        if (GameObject* copy = scope_.EnclosingCopyOf(name->get<std::string>())) return copy;
        const auto it = index_.templates.find(name->get<std::string>());
        // A template whose object has not been stored in `compiled` counts as missing, so that
        // field must be filled in before BindAll resolves references.
        if (it == index_.templates.end() || it->second.compiled == nullptr) {
            why = "there is no template named " + Quoted(name->get<std::string>());
            return nullptr;
        }
        return it->second.compiled;
    }

    const Scope& scope_;
    const GameObject* owner_;
    const ContentIndex& index_;
};

}  // namespace

// ---- Scope ------------------------------------------------------------------------------------------------

void Scope::Add(GameObject& object, std::string path) {
    // The path is used as a key here before the next line moves it away; swapping the two would
    // file the object under a moved-from string.
    byPath_[path].push_back(&object);
    pathOf_[&object] = std::move(path);
}

// Returns false for an id already taken and keeps the first holder, which the error message then
// names through WithId.
bool Scope::AddId(const std::string& id, GameObject& object) { return byId_.emplace(id, &object).second; }

const std::string& Scope::PathOf(const GameObject& object) const {
    // Static, so that a reference can be returned for an object this scope does not know.
    static const std::string none;
    const auto it = pathOf_.find(&object);
    return it == pathOf_.end() ? none : it->second;
}

const std::vector<GameObject*>* Scope::AtPath(const std::string& path) const {
    const auto it = byPath_.find(path);
    return it == byPath_.end() ? nullptr : &it->second;
}

// Searches from the innermost scope outwards, so the nearest copy wins when templates are nested.
// Scopes without a root are passed over. Roots are set only after their tree is built, which is
// early enough because references are resolved in BindAll.
GameObject* Scope::EnclosingCopyOf(const std::string& templateName) const {
    for (const Scope* s = this; s != nullptr; s = s->outer_)
        if (s->root_ != nullptr && s->templateName_ == templateName) return s->root_;
    return nullptr;
}

GameObject* Scope::WithId(const std::string& id) const {
    const auto it = byId_.find(id);
    return it == byId_.end() ? nullptr : it->second;
}

// ---- building ---------------------------------------------------------------------------------------------

Scope& ObjectBuilder::NewScope(std::string file, Scope::Kind kind, const Scope* outer,
                               std::string templateName) {
    // Jobs and nested scopes keep pointers to the scope returned here, so `scopes_` must not move
    // its elements as it grows.
    return scopes_.emplace_back(std::move(file), kind, outer, std::move(templateName));
}

GameObject* ObjectBuilder::Build(const Json& entry, Scope& scope, Transform* parent) {
    return BuildObject(entry, scope, parent, "", 0);
}

// Builds the template itself, with no parent and no outer scope. Returns null if its root entry
// cannot be built.
GameObject* ObjectBuilder::BuildTemplate(const std::string& name, const TemplateSource& source) {
    Scope& scope = NewScope(source.file, Scope::Kind::Template, nullptr, name);
    // Starts the chain with the template's own name, so a placement of it anywhere inside is
    // caught. This replaces the whole chain, so it must not run while another build is under way.
    placing_.assign(1, name);
    GameObject* root = BuildObject(*source.entry, scope, nullptr, "", 0);
    placing_.clear();
    scope.SetRoot(root);
    return root;
}

// Reports each key outside `allowed`, with the closest allowed one as a hint if there is one, and
// returns false if it found any. The callers here go on building regardless, so one load can
// report several mistakes.
bool ObjectBuilder::CheckKeys(const Json& entry, std::initializer_list<std::string_view> allowed,
                              const std::string& file, const std::string& path, std::string_view what) {
    bool ok = true;
    for (const auto& [key, value] : entry.items()) {
        if (std::find(allowed.begin(), allowed.end(), key) != allowed.end()) continue;
        const std::string_view close = ClosestName(key, std::span(allowed.begin(), allowed.size()));
        errors_.Add({file, path, key,
                     "unknown key of " + std::string(what) +
                         (close.empty() ? "" : " (did you mean " + Quoted(close) + "?)")});
        ok = false;
    }
    return ok;
}

// Returns an empty string after reporting a missing or unusable name. A '/' is refused because it
// separates the parts of a path. With no name to show, the error is placed at the parent's path
// followed by "/?".
std::string ObjectBuilder::ReadName(const Json& entry, const std::string& file,
                                    const std::string& parentPath) {
    const auto name = entry.find("name");
    const std::string where = parentPath.empty() ? "" : parentPath + "/?";
    if (name == entry.end()) {
        errors_.Add({file, where, "name", "every object needs a \"name\""});
        return {};
    }
    if (!name->is_string() || name->get<std::string>().empty() ||
        name->get<std::string>().find('/') != std::string::npos) {
        errors_.Add({file, where, "name", "expected a non-empty name without '/', got " + Describe(*name)});
        return {};
    }
    return name->get<std::string>();
}

// Builds one entry and, by recursion, its children. Null is returned only before an object has
// been created, so a failed child or component leaves its parent standing.
GameObject* ObjectBuilder::BuildObject(const Json& entry, Scope& scope, Transform* parent,
                                       const std::string& parentPath, int depth) {
    if (!entry.is_object()) {
        errors_.Add({scope.File(), parentPath, "", "expected an object entry, got " + Describe(entry)});
        return nullptr;
    }
    if (depth > kMaxDepth) {
        errors_.Add({scope.File(), parentPath, "",
                     "objects are nested more than " + std::to_string(kMaxDepth) + " deep"});
        return nullptr;
    }
    // Placements branch off before the name is read, since they may leave it out and take the one
    // of the template's root.
    if (entry.contains("template")) return BuildPlacement(entry, scope, parent, parentPath, depth);

    const std::string name = ReadName(entry, scope.File(), parentPath);
    if (name.empty()) return nullptr;
    const std::string path = JoinPath(parentPath, name);
    CheckKeys(entry,
              {"name", "id", "active", "layer", "position", "rotation", "scale", "components", "children"},
              scope.File(), path, "an object");

    GameObject& object = world_.CreateTemplate(name, parent);
    // Registered before its properties and children are read: a duplicate id is reported with the
    // path of its first holder, which PathOf has to know.
    scope.Add(object, path);
    ReadObjectProperties(entry, object, scope, path);

    if (const auto components = entry.find("components"); components != entry.end())
        BuildComponents(*components, object, scope, path);
    if (const auto children = entry.find("children"); children != entry.end()) {
        if (!children->is_array()) {
            errors_.Add({scope.File(), path, "children",
                         "expected an array of object entries, got " + Describe(*children)});
        } else {
            for (const Json& child : *children)
                BuildObject(child, scope, &object.transform(), path, depth + 1);
        }
    }
    return &object;
}

// Creates the components at once but only queues their fields, which may refer to objects not
// built yet. A bad element is reported and skipped, and the rest of the list is still built.
void ObjectBuilder::BuildComponents(const Json& list, GameObject& object, const Scope& scope,
                                    const std::string& path) {
    if (!list.is_array()) {
        errors_.Add(
            {scope.File(), path, "components", "expected an array of components, got " + Describe(list)});
        return;
    }
    for (std::size_t i = 0; i < list.size(); ++i) {
        const Json& entry = list[i];
        // Errors use the position, such as "components[2]", until the type is known to be good;
        // from then on they use the type's name, as in `type + ".enabled"`.
        const std::string where = "components[" + std::to_string(i) + "]";
        const auto typeName = entry.is_object() ? entry.find("type") : entry.end();
        if (!entry.is_object() || typeName == entry.end() || !typeName->is_string()) {
            errors_.Add({scope.File(), path, where,
                         "expected a component {\"type\": name, fields...}, got " + Describe(entry)});
            continue;
        }
        const std::string type = typeName->get<std::string>();
        const ContentType* info = types_.Find(type);
        if (info == nullptr || info->category != ContentType::Category::Component) {
            const auto known = types_.Names(ContentType::Category::Component);
            const std::string_view close = ClosestName(type, known);
            errors_.Add(
                {scope.File(), path, where,
                 (info == nullptr ? "unknown component type " : "a shared-asset type is not a component: ") +
                     Quoted(type) + (close.empty() ? "" : " (did you mean " + Quoted(close) + "?)")});
            continue;
        }
        Component& component = info->addComponent(object);
        if (const auto enabled = entry.find("enabled"); enabled != entry.end()) {
            if (enabled->is_boolean())
                component.SetEnabled(enabled->get<bool>());
            else
                errors_.Add({scope.File(), path, type + ".enabled",
                             "expected true or false, got " + Describe(*enabled)});
        }
        // Points at the element inside the parsed document, not at a copy.
        jobs_.push_back({&scope, &object, &info->fields(), info->componentObject(component), &entry, path,
                         type, Entry::Component});
    }
}

// Applies the values that need no other object, right away. Absent keys change nothing, so on a
// placement, where the template's own values are already set, only the keys given replace them. A
// value that fails to read is reported and not applied.
void ObjectBuilder::ReadObjectProperties(const Json& entry, GameObject& object, Scope& scope,
                                         const std::string& path) {
    const ScopeResolver resolver(scope, &object, index_);
    ReadContext context{errors_, resolver, scope.File(), path};
    ValueReader reader(context);

    if (const auto id = entry.find("id"); id != entry.end()) {
        if (!id->is_string() || id->get<std::string>().empty())
            errors_.Add({scope.File(), path, "id", "expected a non-empty string, got " + Describe(*id)});
        else if (!scope.AddId(id->get<std::string>(), object))
            errors_.Add({scope.File(), path, "id",
                         "the id " + Quoted(id->get<std::string>()) + " is already used by " +
                             Quoted(scope.PathOf(*scope.WithId(id->get<std::string>())))});
    }
    if (const auto active = entry.find("active"); active != entry.end()) {
        bool value = true;
        if (reader.ReadValue(ValueInfoOf<bool>(), &value, *active, "active")) object.SetActive(value);
    }
    if (const auto layer = entry.find("layer"); layer != entry.end()) {
        const auto index = layer->is_string() ? Layers::IndexOf(layer->get<std::string>()) : std::nullopt;
        if (index)
            object.SetLayer(*index);
        else
            errors_.Add({scope.File(), path, "layer",
                         "expected a layer named in project.json, got " + Describe(*layer)});
    }
    Vec3 v{0.0f};
    if (const auto p = entry.find("position");
        p != entry.end() && reader.ReadValue(ValueInfoOf<Vec3>(), &v, *p, "position", kWorldExtent))
        object.transform().SetLocalPosition(v);
    Quat q = kIdentity;
    if (const auto r = entry.find("rotation");
        r != entry.end() && reader.ReadValue(ValueInfoOf<Quat>(), &q, *r, "rotation"))
        object.transform().SetLocalRotation(q);
    if (const auto s = entry.find("scale");
        s != entry.end() && reader.ReadValue(ValueInfoOf<Vec3>(), &v, *s, "scale", kScaleRange))
        object.transform().SetLocalScale(v);
}

// Builds a copy of a template from its source entry, then applies the placement's own name,
// properties and overrides on top. The order matters: the tree must be renamed before it is
// registered, and registered before overrides are queued.
GameObject* ObjectBuilder::BuildPlacement(const Json& entry, Scope& scope, Transform* parent,
                                          const std::string& parentPath, int depth) {
    // BuildObject has checked that the key exists; operator[] on a const value must not be given a
    // missing one.
    const Json& templateName = entry["template"];
    const std::string shownPath = JoinPath(parentPath, entry.contains("name") && entry["name"].is_string()
                                                           ? entry["name"].get<std::string>()
                                                           : "?");
    if (!templateName.is_string()) {
        errors_.Add(
            {scope.File(), shownPath, "template", "expected a template name, got " + Describe(templateName)});
        return nullptr;
    }
    const std::string name = templateName.get<std::string>();
    const auto source = index_.templates.find(name);
    if (source == index_.templates.end()) {
        errors_.Add({scope.File(), shownPath, "template", "there is no template named " + Quoted(name)});
        return nullptr;
    }
    // Only the templates now being built are in the chain, so siblings may place the same template
    // while a cycle is refused. If A places B and B places A, the message shows "A > B > A".
    if (std::find(placing_.begin(), placing_.end(), name) != placing_.end()) {
        std::string chain;
        for (const std::string& t : placing_) chain += t + " > ";
        errors_.Add({scope.File(), shownPath, "template",
                     "the template " + Quoted(name) + " would contain itself (" + chain + name + ")"});
        return nullptr;
    }

    // The name is on the chain just while the template's tree is built, and is taken off before
    // the null check so that a failed build does not leave it behind.
    placing_.push_back(name);
    Scope& inner = NewScope(source->second.file, Scope::Kind::Template, &scope, name);
    GameObject* root = BuildObject(*source->second.entry, inner, parent, "", depth + 1);
    placing_.pop_back();
    if (root == nullptr) return nullptr;
    inner.SetRoot(root);

    if (const auto placedName = entry.find("name"); placedName != entry.end()) {
        const std::string n = ReadName(entry, scope.File(), parentPath);
        // An unusable name is reported by ReadName, and the copy then keeps the name of the
        // template's root.
        if (!n.empty()) root->SetName(n);
    }
    const std::string path = JoinPath(parentPath, root->Name());
    CheckKeys(entry,
              {"template", "name", "id", "active", "layer", "position", "rotation", "scale", "overrides"},
              scope.File(), path, "a template placement");
    // Gives the whole copy paths in the surrounding scope, under its new name, while `inner` keeps
    // the old ones. A root "Tank" placed as "Left" has its turret at "Left/Turret" here and at
    // "Tank/Turret" inside.
    RegisterTree(*root, path, scope);
    ReadObjectProperties(entry, *root, scope, path);
    if (const auto overrides = entry.find("overrides"); overrides != entry.end())
        ApplyOverrides(*overrides, *root, scope, inner, path);
    return root;
}

// Adds paths only, not ids, so the surrounding scope reaches objects inside a placement by path
// and not by "#id". With nested placements this runs once per level, which gives an object a path
// in each scope around it.
void ObjectBuilder::RegisterTree(GameObject& object, const std::string& path, Scope& scope) {
    scope.Add(object, path);
    for (Transform* child : object.transform().Children())
        RegisterTree(child->gameObject(), JoinPath(path, child->gameObject().Name()), scope);
}

// Finds targets in the template's scope but queues their fields with the outer one, so references
// in an override are read from the place where it is written.
void ObjectBuilder::ApplyOverrides(const Json& overrides, GameObject& root, const Scope& outer,
                                   const Scope& inner, const std::string& path) {
    if (!overrides.is_object()) {
        errors_.Add({outer.File(), path, "overrides",
                     "expected {\"path in the template\": {\"ComponentType\": {fields}}}, got " +
                         Describe(overrides)});
        return;
    }
    // The placement may have renamed the root, so its path is taken from the inner scope, where
    // lookups still use the template's name. With the root at "Tank", the target "Turret" is
    // looked up as "Tank/Turret".
    const std::string& rootPath = inner.PathOf(root);
    for (const auto& [target, components] : overrides.items()) {
        const std::string field = "overrides." + target;
        const std::string innerPath = target == "." ? rootPath : JoinPath(rootPath, target);
        const std::vector<GameObject*>* found = inner.AtPath(innerPath);
        if (found == nullptr || found->size() != 1) {
            errors_.Add({outer.File(), path, field,
                         found == nullptr
                             ? "the template has no object at " + Quoted(target) + " (\".\" is its root)"
                             : "the path " + Quoted(target) + " names several objects of the template"});
            continue;
        }
        GameObject& object = *found->front();
        if (!components.is_object()) {
            errors_.Add({outer.File(), path, field,
                         "expected {\"ComponentType\": {fields}}, got " + Describe(components)});
            continue;
        }
        for (const auto& [typeName, fields] : components.items()) {
            const ContentType* type = types_.Find(typeName);
            Component* component = nullptr;
            // The first component of exactly this type takes the override. An unknown type name
            // leaves `component` null and gets the same message as a missing component.
            if (type != nullptr && type->category == ContentType::Category::Component)
                for (const auto& c : object.Components())
                    if (&c->type() == type->componentType) {
                        component = c.get();
                        break;
                    }
            if (component == nullptr) {
                errors_.Add({outer.File(), path, field + "." + typeName,
                             "the template's object " + Quoted(target) + " has no " + Quoted(typeName) +
                                 " component"});
                continue;
            }
            // Queued after the template's own component jobs, so BindAll reads the override later
            // and its values replace theirs. An outer placement's overrides are queued later still
            // and win over those of a nested one.
            jobs_.push_back({&outer, &object, &type->fields(), type->componentObject(*component), &fields,
                             target == "." ? path : JoinPath(path, target), typeName, Entry::Override});
        }
    }
}

// Assets have no owning object, hence the null owner, and errors show the asset's name in place of
// an object path.
void ObjectBuilder::QueueAssetFields(Asset& asset, const ContentType& type, const Json& entry,
                                     const Scope& scope) {
    jobs_.push_back({&scope, nullptr, &type.fields(), type.assetObject(asset), &entry, asset.Name(),
                     type.name, Entry::Asset});
}

// Run this once the objects, template roots and ids of the load are in place, as references are
// resolved here. Jobs run in the order they were queued, which overrides rely on.
void ObjectBuilder::BindAll() {
    for (const FieldJob& job : jobs_) {
        const ScopeResolver resolver(*job.scope, job.owner, index_);
        ReadContext context{errors_, resolver, job.scope->File(), job.path};
        ValueReader reader(context);
        switch (job.entry) {
            case Entry::Asset:
                reader.ReadFields(*job.record, job.object, *job.members, job.fieldPrefix, {"type", "name"});
                break;
            case Entry::Component:
                reader.ReadFields(*job.record, job.object, *job.members, job.fieldPrefix,
                                  {"type", "enabled"});
                break;
            case Entry::Override:
                // The component type is the key above these fields, so there are no extra keys to
                // pass as in the other two cases.
                reader.ReadFields(*job.record, job.object, *job.members, job.fieldPrefix);
                break;
        }
    }
    // Drops the pointers into scopes and JSON, and keeps a later call from binding the same fields
    // again.
    jobs_.clear();
}

}  // namespace sf
