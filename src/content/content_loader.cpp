/*
 * Turns content texts into assets, templates and scenes in a world, gathering faults instead of
 * stopping at the first. Texts are parsed and sorted by kind; then assets are created, templates
 * and scenes built, and fields bound once everything they may refer to exists. Checks over the
 * whole content follow, and scenes are registered only when no fault was found. LayeredContent
 * keeps one finished load as a base and tries a single replacement file over it, then takes away
 * what the trial added.
 */
#include "content/content_loader.h"

#include "content/content_files.h"
#include "content/json_file.h"
#include "content/object_builder.h"
#include "engine/world.h"
#include "platform/assert.h"
#include "platform/input_file.h"
#include "platform/layers.h"

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <set>

namespace sf {

namespace {

// Caps the faults for each level count, so that a mistyped huge count does not flood the report.
constexpr std::size_t kMissingLevelsListed = 10;

std::string LevelSceneName(long long number) { return "Level " + std::to_string(number); }

// A promise that the scenes "Level 1" to "Level <count>" exist, with the place to blame when one
// does not. It comes from the project file or from an asset's totalLevels field.
struct LevelCountDeclaration {
    std::string file;
    std::string path;
    std::string field;
    // Zero or more: both places that add a declaration report a negative count instead of storing
    // it.
    int count;
};

// A scene built as one template object, the holder, whose children are the scene's root objects.
// The scope turns an object into the path shown in a fault.
struct CompiledScene {
    std::string name;
    std::string file;
    GameObject* holder;
    const Scope* scope;
};

/// The values of FieldRule::Unique fields seen so far, by declaring type and field: value -> who has it.
using UniqueValues = std::map<std::string, std::map<std::string, std::string>>;

// Performs one load and is then spent: its lists only grow, and the result is moved out at the
// end. After Run it may still serve as the base of another Loader's RunOver, which reads its
// lists.
class Loader {
public:
    /// With a folder, the files that fields name are checked in it, and the project must name its start
    /// scene.
    Loader(World& world, const TypeRegistry& types, std::optional<std::filesystem::path> folder)
        : types_(types),
          folder_(std::move(folder)),
          world_(world),
          builder_(types, errors_, world_, index_) {}

    LoadedContent Run(std::span<const ContentSource> sources);
    /// Builds and checks only `source`, against what `base` (which ran) built from the other files; nothing
    /// is registered. `baseStartScene` is the start scene of the base's project.
    LoadedContent RunOver(const Loader& base, const std::string& baseStartScene, const ContentSource& source);
    /// Takes what this load added to the world away again: its templates, scenes' objects and assets.
    void Unload();

private:
    /// Parses a file and keeps it by kind (template entries point into it); a name of no kind is reported.
    void Parse(const ContentSource& source);
    /// Binds every field and runs the checks that need the whole content; the names of the scenes.
    std::set<std::string> BindAndCheck();
    void ReadProject(const JsonFile& file);
    void ReadAssets(const JsonFile& file);
    void CollectTemplates(const JsonFile& file);
    void CompileScene(const JsonFile& file);
    void CheckUniqueFields();
    void CheckUnique(const ContentType& type, void* object, UniqueValues& seen, const std::string& file,
                     const std::string& path, const char* among);
    void CheckNamedFiles();
    /// The registered SceneChecks over every scene.
    void RunSceneChecks();
    void CheckNamedFilesOf(const ContentType& type, void* object, const std::string& file,
                           const std::string& path);
    void ReadAssetLevelCounts();
    void CheckLevels(const std::set<std::string>& sceneNames);
    void RegisterScenes();
    /// The array under the file's one allowed key, or null (reported).
    const Json* TopLevelArray(const JsonFile& file, const char* key);

    const TypeRegistry& types_;
    std::optional<std::filesystem::path> folder_;
    World& world_;
    ContentErrors errors_;
    // The names that references are resolved against. In a load over a base it also holds the
    // base's assets and templates from the other files.
    ContentIndex index_;
    // Declared after errors_ and index_, which its constructor receives, because members are
    // initialised in the order of declaration.
    ObjectBuilder builder_;
    LoadedContent result_;

    // Parsed files stay alive for the whole load: template entries point into them.
    std::optional<JsonFile> project_;
    // Parsing is finished before CollectTemplates takes addresses inside these files, so the
    // vectors no longer grow once such an address is stored.
    std::vector<JsonFile> assetFiles_, templateFiles_, sceneFiles_;

    // Names of the templates this load defined itself, in reading order. Entries taken over from a
    // base are left out, which keeps Unload away from them.
    std::vector<std::string> templateOrder_;
    // The content type and the file of each asset, needed to reach its fields and to say where a
    // fault or a duplicate name lies.
    std::unordered_map<const Asset*, std::pair<const ContentType*, std::string>> assetOrigins_;
    // The assets this load created, in reading order, so faults come out in a steady order and
    // Unload removes no asset of the base.
    std::vector<Asset*> assetOrder_;
    std::vector<LevelCountDeclaration> levelCounts_;
    std::vector<CompiledScene> scenes_;
    // A load over a base: what the base built from the other files, checked there already.
    std::vector<Asset*> keptAssets_;
    std::vector<std::pair<std::string, std::string>> keptScenes_;  // scene name, file
};

// Extra keys are reported but the array is still returned, so faults in its entries show up in the
// same run. The pointer leads into `file`, which must stay in place while it is used.
const Json* Loader::TopLevelArray(const JsonFile& file, const char* key) {
    const Json& root = file.root;
    const auto it = root.is_object() ? root.find(key) : root.end();
    if (it == root.end() || !it->is_array()) {
        errors_.Add({file.name, "", "", std::string("expected {\"") + key + "\": [...]} at the top"});
        return nullptr;
    }
    for (const auto& [k, v] : root.items())
        if (k != key)
            errors_.Add({file.name, "", k, std::string("unknown key; the file holds only \"") + key + "\""});
    return &*it;
}

// A fault in one key does not keep the others from being read. The level count and start scene are
// only noted here; CheckLevels compares them with the scenes once those are known.
void Loader::ReadProject(const JsonFile& file) {
    const Json& root = file.root;
    if (!root.is_object()) {
        errors_.Add(
            {file.name, "", "", "expected an object with \"layers\", \"totalLevels\", \"startScene\""});
        return;
    }
    // Drops the names of an earlier load first, since layer names outlive a Loader and would
    // otherwise mix with the new ones.
    Layers::Reset();
    for (const auto& [key, value] : root.items()) {
        if (key == "layers") {
            if (!value.is_object()) {
                errors_.Add(
                    {file.name, "", key, "expected {\"LayerName\": index, ...}, got " + Describe(value)});
                continue;
            }
            // Layer 0 starts out taken because it belongs to "Default". With {"Default": 0,
            // "Ground": 0}, "Ground" fails to insert 0 and is reported, while "Default" is only
            // compared with 0.
            std::set<long long> taken{0};
            for (const auto& [name, index] : value.items()) {
                const std::string field = "layers." + name;
                // The range is tested on the wide integer, before the cast to int that Define
                // needs.
                if (!index.is_number_integer() || index.get<long long>() < 0 ||
                    index.get<long long>() >= Layers::kCount) {
                    errors_.Add({file.name, "", field,
                                 "expected a layer index from 0 to 31, got " + Describe(index)});
                } else if (name == "Default" ? index.get<long long>() != 0
                                             : !taken.insert(index.get<long long>()).second) {
                    errors_.Add({file.name, "", field,
                                 name == "Default" ? "\"Default\" is layer 0"
                                                   : "layer " + index.dump() + " already has a name"});
                } else if (name.empty() || !Layers::Define(static_cast<int>(index.get<long long>()), name)) {
                    errors_.Add(
                        {file.name, "", field, "cannot name layer " + index.dump() + " " + Quoted(name)});
                }
            }
        } else if (key == "totalLevels") {
            // Tested as a long long so that 3000000000 is reported rather than narrowed to some
            // other int. A count of 0 is accepted and asks for no level scene.
            if (!value.is_number_integer() || value.get<long long>() < 0 ||
                value.get<long long>() > INT32_MAX)
                errors_.Add(
                    {file.name, "", key, "expected a level count of 0 or more, got " + Describe(value)});
            else
                levelCounts_.push_back({file.name, "", key, value.get<int>()});
        } else if (key == "startScene") {
            if (!value.is_string())
                errors_.Add({file.name, "", key, "expected a scene name, got " + Describe(value)});
            else
                result_.startScene = value.get<std::string>();
        } else {
            errors_.Add({file.name, "", key,
                         "unknown key; project.json holds \"layers\", \"totalLevels\", \"startScene\""});
        }
    }
}

// Creates the assets and files them by name, but only queues their fields. An asset can therefore
// refer to one that stands further down or in a later file.
void Loader::ReadAssets(const JsonFile& file) {
    const Json* list = TopLevelArray(file, "assets");
    if (list == nullptr) return;
    Scope& scope = builder_.NewScope(file.name, Scope::Kind::Assets);
    for (std::size_t i = 0; i < list->size(); ++i) {
        const Json& entry = (*list)[i];
        // Stands in for the name while the entry has no usable one; the first entry is
        // "assets[0]".
        const std::string where = "assets[" + std::to_string(i) + "]";
        const auto name = entry.is_object() ? entry.find("name") : entry.end();
        const auto type = entry.is_object() ? entry.find("type") : entry.end();
        if (name == entry.end() || !name->is_string() || name->get<std::string>().empty() ||
            type == entry.end() || !type->is_string()) {
            errors_.Add(
                {file.name, where, "",
                 "expected an asset {\"type\": type, \"name\": name, fields...}, got " + Describe(entry)});
            continue;
        }
        const std::string assetName = name->get<std::string>();
        const ContentType* info = types_.Find(type->get<std::string>());
        // The registry holds component types too, so a name that is found can still be the wrong
        // category; the message tells the two cases apart.
        if (info == nullptr || info->category != ContentType::Category::Asset) {
            const auto known = types_.Names(ContentType::Category::Asset);
            const std::string_view close = ClosestName(type->get<std::string>(), known);
            errors_.Add(
                {file.name, assetName, "type",
                 (info == nullptr ? "unknown asset type " : "a component type is not a shared asset: ") +
                     Quoted(type->get<std::string>()) +
                     (close.empty() ? "" : " (did you mean " + Quoted(close) + "?)")});
            continue;
        }
        // The asset read first keeps the name. In a load over a base, this also catches a clash
        // with an asset kept from another file.
        if (const auto existing = index_.assets.find(assetName); existing != index_.assets.end()) {
            errors_.Add({file.name, assetName, "name",
                         "another asset has this name, in " + assetOrigins_[existing->second].second});
            continue;
        }
        // The world is touched only after the checks above, so a refused entry leaves nothing
        // behind in it.
        Asset& asset = info->addAsset(world_, assetName);
        index_.assets.emplace(assetName, &asset);
        assetOrigins_[&asset] = {info, file.name};
        assetOrder_.push_back(&asset);
        builder_.QueueAssetFields(asset, *info, entry, scope);
    }
}

// Only records where each template's JSON lies. Building waits until the templates of every file
// are known, so that one may name another regardless of order.
void Loader::CollectTemplates(const JsonFile& file) {
    const Json* list = TopLevelArray(file, "templates");
    if (list == nullptr) return;
    for (std::size_t i = 0; i < list->size(); ++i) {
        const Json& entry = (*list)[i];
        const auto name = entry.is_object() ? entry.find("name") : entry.end();
        if (name == entry.end() || !name->is_string() || name->get<std::string>().empty()) {
            errors_.Add({file.name, "templates[" + std::to_string(i) + "]", "name",
                         "every template needs a \"name\", got " + Describe(entry)});
            continue;
        }
        const std::string templateName = name->get<std::string>();
        // emplace leaves an existing entry alone, so on a duplicate `it` is the earlier template
        // and supplies the file for the message. The null is the compiled object, filled in by
        // BindAndCheck.
        const auto [it, added] =
            index_.templates.emplace(templateName, TemplateSource{file.name, &entry, nullptr});
        if (!added) {
            errors_.Add(
                {file.name, templateName, "name", "another template has this name, in " + it->second.file});
            continue;
        }
        templateOrder_.push_back(templateName);
    }
}

// Builds the scene's objects under a new holder. A scene with a bad head or a name already in use
// is reported and skipped before anything is created.
void Loader::CompileScene(const JsonFile& file) {
    const Json& root = file.root;
    const auto name = root.is_object() ? root.find("scene") : root.end();
    const auto objects = root.is_object() ? root.find("objects") : root.end();
    if (name == root.end() || !name->is_string() || name->get<std::string>().empty() ||
        objects == root.end() || !objects->is_array()) {
        errors_.Add({file.name, "", "", "expected {\"scene\": name, \"objects\": [...]} at the top"});
        return;
    }
    for (const auto& [key, value] : root.items())
        if (key != "scene" && key != "objects")
            errors_.Add({file.name, "", key, "unknown key; a scene file holds \"scene\" and \"objects\""});
    const std::string sceneName = name->get<std::string>();
    const auto definedIn = [&](const std::string& other) {
        errors_.Add(
            {file.name, "", "scene", "the scene " + Quoted(sceneName) + " is also defined in " + other});
    };
    // The lambda returns nothing, so this reports the clash and leaves the function in one step.
    // Scenes kept from a base are searched next.
    for (const CompiledScene& s : scenes_)
        if (s.name == sceneName) return definedIn(s.file);
    for (const auto& [keptName, keptFile] : keptScenes_)
        if (keptName == sceneName) return definedIn(keptFile);
    GameObject& holder = world_.CreateTemplate(sceneName);
    Scope& scope = builder_.NewScope(file.name, Scope::Kind::Scene);
    for (const Json& entry : *objects) builder_.Build(entry, scope, &holder.transform());
    scenes_.push_back({sceneName, file.name, &holder, &scope});
}

// Reads the bound values from the built objects, so it must run after BindAll. Templates are not
// visited themselves; what counts is the objects standing in a scene.
void Loader::CheckUniqueFields() {
    for (const CompiledScene& scene : scenes_) {
        // A fresh table for each scene, so two scenes may use the same value. The assets below
        // share one table across their files.
        UniqueValues seen;
        // The lambda receives itself as its first argument, since it cannot call itself by name.
        const auto visit = [&](const auto& self, const GameObject& object) -> void {
            for (const auto& c : object.Components())
                if (const ContentType* type = types_.FindComponent(c->type()))
                    CheckUnique(*type, type->componentObject(*c), seen, scene.file,
                                scene.scope->PathOf(object), "in the scene");
            for (Transform* child : object.transform().Children()) self(self, child->gameObject());
        };
        for (Transform* root : scene.holder->transform().Children()) visit(visit, root->gameObject());
    }
    UniqueValues seen;
    // Kept assets go first, so when a new asset repeats one of their values, the fault is laid on
    // the file being checked.
    for (const std::vector<Asset*>* assets : {&keptAssets_, &assetOrder_})
        for (Asset* asset : *assets) {
            const auto& [type, file] = assetOrigins_[asset];
            CheckUnique(*type, type->assetObject(*asset), seen, file, asset->Name(), "among the assets");
        }
}

// Records the object's unique values in `seen` and reports repeats. If "Hall/A" and then "Hall/B"
// hold "door", the second emplace fails and the fault lies on "Hall/B", naming "Hall/A". Empty
// strings are compared like other values.
void Loader::CheckUnique(const ContentType& type, void* object, UniqueValues& seen, const std::string& file,
                         const std::string& path, const char* among) {
    for (const FieldInfo& field : type.fields().fields) {
        if (field.rule != FieldRule::Unique) continue;
        // Grouped by the type that declares the field, so two types inheriting it from a common
        // base compete for the same values. The message below names the concrete type instead.
        std::string group(field.declaringType);
        group.append(".").append(field.name);
        // The cast relies on FieldRule::Unique being given to std::string fields only.
        const std::string& value = *static_cast<const std::string*>(field.address(object));
        const auto [holder, added] = seen[group].emplace(value, path);
        if (added) continue;
        std::string fieldName(type.name);
        fieldName.append(".").append(field.name);
        errors_.Add({file, path, fieldName,
                     std::string("must be unique ") + among + "; " + Quoted(value) + " is also given to " +
                         Quoted(holder->second)});
    }
}

// Hands each check the root objects of one scene at a time; the holder is not passed. A fault that
// names no object gets an empty path.
void Loader::RunSceneChecks() {
    for (const CompiledScene& scene : scenes_) {
        std::vector<const GameObject*> roots;
        for (const Transform* root : scene.holder->transform().Children())
            roots.push_back(&root->gameObject());
        for (const SceneCheck check : types_.SceneChecks())
            for (const SceneFault& fault : check(roots))
                errors_.Add({scene.file, fault.object ? scene.scope->PathOf(*fault.object) : std::string(),
                             fault.field, fault.message});
    }
}

// Looks at what this load built: its templates, scenes and assets. What a base contributed is
// absent from these lists, having been checked when the base ran.
void Loader::CheckNamedFiles() {
    const auto visit = [&](const auto& self, const GameObject& object, const std::string& file,
                           const std::string& path) -> void {
        for (const auto& c : object.Components())
            if (const ContentType* type = types_.FindComponent(c->type()))
                CheckNamedFilesOf(*type, type->componentObject(*c), file, path);
        for (Transform* child : object.transform().Children())
            self(self, child->gameObject(), file, path + "/" + child->gameObject().Name());
    };
    // A template that could not be built has no compiled object and is passed over.
    for (const std::string& name : templateOrder_)
        if (const TemplateSource& source = index_.templates.at(name); source.compiled != nullptr)
            visit(visit, *source.compiled, source.file, name);
    for (const CompiledScene& scene : scenes_)
        for (Transform* root : scene.holder->transform().Children())
            visit(visit, root->gameObject(), scene.file, scene.scope->PathOf(root->gameObject()));
    for (Asset* asset : assetOrder_) {
        const auto& [type, file] = assetOrigins_[asset];
        CheckNamedFilesOf(*type, type->assetObject(*asset), file, asset->Name());
    }
}

// Without a folder, the name itself is still checked but the disk is not touched. Fields under
// either file rule must be std::string for the cast to hold.
void Loader::CheckNamedFilesOf(const ContentType& type, void* object, const std::string& file,
                               const std::string& path) {
    for (const FieldInfo& field : type.fields().fields) {
        if (field.rule != FieldRule::File && field.rule != FieldRule::Image) continue;
        const std::string& named = *static_cast<const std::string*>(field.address(object));
        const std::string fault = CheckContentFile(named, field.rule, folder_ ? &*folder_ : nullptr);
        if (!fault.empty()) errors_.Add({file, path, type.name + "." + std::string(field.name), fault});
    }
}

void Loader::ReadAssetLevelCounts() {
    // The level loader is a game type this layer does not know; any asset with an integer "totalLevels"
    // field declares how many level scenes there must be.
    for (Asset* asset : assetOrder_) {
        const auto& [type, file] = assetOrigins_[asset];
        const RecordInfo& fields = type->fields();
        const FieldInfo* field = fields.Find("totalLevels");
        // The kind is tested before the cast below reads the field as an int; a totalLevels of
        // another kind declares nothing.
        if (field == nullptr || field->value().kind != ValueKind::Int) continue;
        // Takes the value from the asset object, not from its JSON, so the fields must have been
        // bound by now.
        const int count = *static_cast<const int*>(field->address(type->assetObject(*asset)));
        const std::string fieldName = type->name + ".totalLevels";
        if (count < 0)
            errors_.Add({file, asset->Name(), fieldName,
                         "expected a level count of 0 or more, got " + std::to_string(count)});
        else
            levelCounts_.push_back({file, asset->Name(), fieldName, count});
    }
}

// Each declaration is checked on its own. With a count of 3 and the scenes "Level 1" and "Level
// 3", the one fault is about "Level 2".
void Loader::CheckLevels(const std::set<std::string>& sceneNames) {
    for (const LevelCountDeclaration& d : levelCounts_) {
        std::size_t missing = 0;
        // Wider than the count, because an int counter could not step past a count of INT32_MAX.
        for (long long level = 1; level <= d.count; ++level) {
            if (sceneNames.contains(LevelSceneName(level))) continue;
            // With a count of 15 and no level scenes, levels 1 to 10 get a fault each; the
            // eleventh miss adds one closing line and ends the loop.
            if (++missing > kMissingLevelsListed) {
                errors_.Add({d.file, d.path, d.field,
                             "more scenes up to " + Quoted(LevelSceneName(d.count)) + " are missing"});
                break;
            }
            errors_.Add({d.file, d.path, d.field,
                         "there is no scene " + Quoted(LevelSceneName(level)) + " (totalLevels is " +
                             std::to_string(d.count) + ")"});
        }
    }
    // Content loaded without a folder may leave the start scene out, but one that is named must
    // exist in either case.
    if (result_.startScene.empty() && folder_)
        errors_.Add(
            {"project.json", "", "startScene", "missing or empty; it names the scene the game starts with"});
    else if (!result_.startScene.empty() && !sceneNames.contains(result_.startScene))
        errors_.Add({"project.json", "", "startScene", "there is no scene " + Quoted(result_.startScene)});
}

void Loader::RegisterScenes() {
    for (const CompiledScene& scene : scenes_) {
        // The function registered below runs after this Loader may be gone, so it captures the
        // holder and the world and nothing of the Loader. The holder must live as long as the
        // scene stays registered.
        GameObject* holder = scene.holder;
        // One copy of the whole scene, so references between its root objects are re-pointed into the copy
        // and every awake hook sees the scene complete; the roots then leave the holder.
        world_.RegisterScene(scene.name, [holder, &world = world_] {
            GameObject& copy = world.Instantiate(*holder, Vec3{0.0f}, kIdentity, nullptr);
            // Copied first, because taking a root off its parent changes the child list that would
            // otherwise be walked.
            const std::vector<Transform*> roots(copy.transform().Children().begin(),
                                                copy.transform().Children().end());
            for (Transform* root : roots) root->SetParent(nullptr, false);
            // The copy was only a wrapper and has no children left by now, so the scene's objects
            // survive it.
            world.Destroy(copy, 0.0f);
        });
    }
}

// The name alone decides the kind. Text that is not valid JSON is reported by ParseJsonText and
// dropped here.
void Loader::Parse(const ContentSource& source) {
    std::optional<JsonFile> file = ParseJsonText(source.text, source.name, errors_);
    if (!file) return;
    if (source.name == "project.json")
        project_ = std::move(file);
    else if (source.name.starts_with("assets/"))
        assetFiles_.push_back(std::move(*file));
    else if (source.name.starts_with("templates/"))
        templateFiles_.push_back(std::move(*file));
    else if (source.name.starts_with("scenes/"))
        sceneFiles_.push_back(std::move(*file));
    else
        errors_.Add(
            {source.name, "", "", "not a content file (project.json, assets/, templates/ or scenes/)"});
}

// The order matters: layers are named before any object is built, and assets and templates are
// known by name before the first template is built.
std::set<std::string> Loader::BindAndCheck() {
    if (project_) ReadProject(*project_);
    for (const JsonFile& file : assetFiles_) ReadAssets(file);
    for (const JsonFile& file : templateFiles_) CollectTemplates(file);
    for (const std::string& name : templateOrder_) {
        TemplateSource& source = index_.templates.at(name);
        source.compiled = builder_.BuildTemplate(name, source);
    }
    for (const JsonFile& file : sceneFiles_) CompileScene(file);
    // Runs once all objects exist, so a field can refer to something defined later. The checks
    // below read the values it sets.
    builder_.BindAll();

    CheckUniqueFields();
    CheckNamedFiles();
    RunSceneChecks();
    // Must come before CheckLevels, which goes through the counts added here.
    ReadAssetLevelCounts();
    std::set<std::string> sceneNames;
    for (const CompiledScene& s : scenes_) sceneNames.insert(s.name);
    // Scenes that stay in the base count as present, or each of their levels would be reported
    // missing.
    for (const auto& [name, file] : keptScenes_) sceneNames.insert(name);
    CheckLevels(sceneNames);
    return sceneNames;
}

// A full load from texts. Assets and built objects stay in the world even when faults are found;
// only the scene registration is held back.
LoadedContent Loader::Run(std::span<const ContentSource> sources) {
    for (const std::string& name : types_.Conflicts())
        errors_.Add(
            {"", "", "", "the type name " + Quoted(name) + " is registered twice; the first one is used"});
    for (const ContentSource& source : sources) Parse(source);
    // Looks at the sources rather than at project_, so a project file that is there but failed to
    // parse is not also called missing.
    const bool projectGiven = std::any_of(sources.begin(), sources.end(),
                                          [](const ContentSource& s) { return s.name == "project.json"; });
    if (!projectGiven) errors_.Add({"project.json", "", "", "missing; it names the layers"});

    const std::set<std::string> sceneNames = BindAndCheck();
    if (errors_.Empty()) RegisterScenes();
    result_.errors = errors_.All();
    // The set yields the names in text order, so "Level 10" comes before "Level 2".
    result_.scenes.assign(sceneNames.begin(), sceneNames.end());
    for (const auto& [name, source] : index_.templates)
        if (source.compiled != nullptr) result_.templates.emplace(name, source.compiled);
    result_.assetCount = index_.assets.size();
    // Moved explicitly, since returning a member would copy it; result_ is not to be read
    // afterwards.
    return std::move(result_);
}

// The copied template entries still point into the base's parsed JSON, so the base must outlive
// this Loader.
LoadedContent Loader::RunOver(const Loader& base, const std::string& baseStartScene,
                              const ContentSource& source) {
    // Everything the other files define stays as the base built it; what `source` defined there is left out,
    // so the new text takes its place.
    const auto fromOtherFile = [&source](const std::string& file) { return file != source.name; };
    for (const auto& [name, asset] : base.index_.assets)
        if (fromOtherFile(base.assetOrigins_.at(asset).second)) index_.assets.emplace(name, asset);
    for (const auto& [name, entry] : base.index_.templates)
        if (fromOtherFile(entry.file)) index_.templates.emplace(name, entry);
    for (Asset* asset : base.assetOrder_)
        if (const auto& origin = base.assetOrigins_.at(asset); fromOtherFile(origin.second)) {
            // The origin goes along with the asset, as the duplicate-name message and the
            // uniqueness check both look it up.
            keptAssets_.push_back(asset);
            assetOrigins_.emplace(asset, origin);
        }
    // Kept scenes contribute just their names and files; their objects are not built or visited
    // again.
    for (const CompiledScene& scene : base.scenes_)
        if (fromOtherFile(scene.file)) keptScenes_.emplace_back(scene.name, scene.file);
    // Counts from other files are tested again: if the new text renames "Level 2", the base's
    // totalLevels now reports it missing.
    for (const LevelCountDeclaration& declaration : base.levelCounts_)
        if (fromOtherFile(declaration.file)) levelCounts_.push_back(declaration);
    // A new project file has to name the start scene itself; with other files the base's choice
    // still holds and is checked against the new set of scenes.
    if (source.name != "project.json") result_.startScene = baseStartScene;

    Parse(source);
    const std::set<std::string> sceneNames = BindAndCheck();
    result_.errors = errors_.All();
    result_.scenes.assign(sceneNames.begin(), sceneNames.end());
    result_.assetCount = index_.assets.size();
    return std::move(result_);
}

// Touches only what this load created, as the three lists hold nothing from a base. The addresses
// in index_ are stale afterwards, so the Loader must not be used again.
void Loader::Unload() {
    for (const CompiledScene& scene : scenes_) world_.DestroyTemplateNow(*scene.holder);
    for (const std::string& name : templateOrder_)
        if (GameObject* compiled = index_.templates.at(name).compiled) world_.DestroyTemplateNow(*compiled);
    for (const Asset* asset : assetOrder_) world_.RemoveAsset(*asset);
}

}  // namespace

// Null for an unknown name. Templates that could not be built were left out of the map and give
// null too.
const GameObject* LoadedContent::Template(const std::string& name) const {
    const auto it = templates.find(name);
    return it == templates.end() ? nullptr : it->second;
}

// Reads project.json and the .json files directly inside the three subfolders, not deeper. A file
// that cannot be read is reported and the rest are still read.
std::vector<ContentSource> ReadContentFolder(const std::filesystem::path& folder, ContentErrors& errors) {
    namespace fs = std::filesystem;
    std::vector<ContentSource> sources;
    auto read = [&](const fs::path& path, std::string name) {
        std::string why;
        std::optional<std::string> text = ReadInputFile(path, why);
        if (!text) {
            errors.Add({std::move(name), "", "", why});
            return;
        }
        sources.push_back({std::move(name), std::move(*text)});
    };
    std::error_code ec;
    // Does not follow a link, so a project.json that is a broken link passes here and gets its
    // precise reason from the read below.
    if (!fs::exists(fs::symlink_status(folder / "project.json", ec))) {
        errors.Add({"project.json", "", "", "missing: " + folder.string() + " is not a content folder"});
        return sources;
    }
    read(folder / "project.json", "project.json");
    for (const char* sub : {"assets", "templates", "scenes"}) {
        std::vector<fs::path> files;
        // A subfolder that does not exist sets `ec`, which skips the loop; that is not reported as
        // a fault.
        for (fs::directory_iterator it(folder / sub, ec), end; !ec && it != end; it.increment(ec))
            if (it->path().extension() == ".json") files.push_back(it->path());
        // Directory order varies between systems. Sorting settles which of two duplicates counts
        // as the first, and the order of the faults.
        std::sort(files.begin(), files.end());
        // Joined with "/" on every platform, because Parse recognises the kind by prefixes such as
        // "assets/".
        for (const fs::path& path : files) read(path, std::string(sub) + "/" + path.filename().string());
    }
    return sources;
}

// For texts that come without a folder: named files are checked by name only, and the start scene
// may be missing.
LoadedContent LoadContent(World& world, std::span<const ContentSource> sources, const TypeRegistry& types) {
    return Loader(world, types, std::nullopt).Run(sources);
}

LoadedContent LoadContent(World& world, std::span<const ContentSource> sources,
                          const std::filesystem::path& folder, const TypeRegistry& types) {
    return Loader(world, types, folder).Run(sources);
}

// Keeps the base Loader alive after its run, since each CheckOver reads its index, origins and
// parsed files.
struct LayeredContent::State {
    // `base` is given the member `folder`, not the parameter `f`, which has been moved from. This
    // needs `folder` to be declared before `base`.
    State(World& w, const TypeRegistry& t, std::filesystem::path f)
        : world(w), types(t), folder(std::move(f)), base(w, t, folder) {}

    World& world;
    const TypeRegistry& types;
    std::filesystem::path folder;
    Loader base;
    LoadedContent loaded;
};

LayeredContent::LayeredContent(World& world, std::span<const ContentSource> sources,
                               std::filesystem::path folder, const TypeRegistry& types)
    : state_(std::make_unique<State>(world, types, std::move(folder))) {
    state_->loaded = state_->base.Run(sources);
}

// Defined here, where State is complete, as the unique_ptr needs to delete it.
LayeredContent::~LayeredContent() = default;

const LoadedContent& LayeredContent::Base() const { return state_->loaded; }

// Builds the file over the base, collects the faults and undoes the build, so it can be called
// again and again with different texts.
std::vector<ContentError> LayeredContent::CheckOver(const ContentSource& file) {
    SF_ASSERT(state_->loaded.Ok(), "a file is checked over content that loaded without a fault");
    // A project file names the layers anew; the kept content was built with the base's names.
    const std::array<std::string, Layers::kCount> layers = state_->world.layerNames();
    Loader overlay(state_->world, state_->types, state_->folder);
    std::vector<ContentError> errors = overlay.RunOver(state_->base, state_->loaded.startScene, file).errors;
    // Must follow RunOver and precede the return; the faults are plain strings and stay valid
    // without the objects.
    overlay.Unload();
    state_->world.layerNames() = layers;
    return errors;
}

LoadedContent LoadContentFolder(World& world, const std::filesystem::path& folder,
                                const TypeRegistry& types) {
    ContentErrors readErrors;
    const std::vector<ContentSource> sources = ReadContentFolder(folder, readErrors);
    // With nothing read, the reading faults say it all; running the load would add a second
    // complaint about project.json.
    if (sources.empty()) {
        LoadedContent nothing;
        nothing.errors = readErrors.All();
        return nothing;
    }
    LoadedContent content = LoadContent(world, sources, folder, types);
    // The load knows nothing of files that could not be read, so their faults are added here,
    // ahead of those that may follow from them.
    if (!readErrors.Empty())
        content.errors.insert(content.errors.begin(), readErrors.All().begin(), readErrors.All().end());
    return content;
}

}  // namespace sf
