#pragma once
// Loads the content folder into the world once, at start-up (docs/content.md describes the format):
//   project.json        layer names, the level count, the start-up scene
//   assets/*.json       shared assets, built once; they outlive scenes
//   templates/*.json    templates, each built once into a world template (copies come from Instantiate)
//   scenes/*.json       level scenes, each compiled once into a hidden template and registered as a scene
//                       whose load instantiates it
#include "content/content_error.h"
#include "content/type_registry.h"

#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace sf {

/// One content file held in memory; `name` is its path relative to the content folder ("scenes/x.json").
struct ContentSource {
    std::string name;
    std::string text;
};

struct LoadedContent {
    /// Every fault found. When there is any, no scene was registered: the caller reports them and stops.
    std::vector<ContentError> errors;
    std::vector<std::string> scenes;
    /// The built world templates by name; valid until World::Reset.
    std::unordered_map<std::string, GameObject*> templates;
    std::size_t assetCount = 0;
    /// project.json's "startScene", or "".
    std::string startScene;

    bool Ok() const { return errors.empty(); }
    const GameObject* Template(const std::string& name) const;
};

/// project.json and every *.json of assets/, templates/ and scenes/ (in name order) of `folder`. A folder
/// without project.json, or a file that cannot be read, is reported in `errors`.
std::vector<ContentSource> ReadContentFolder(const std::filesystem::path& folder, ContentErrors& errors);

/// Builds the content into `world` with the registered types: defines the layers
/// (forgetting earlier names), adds the assets and templates, compiles the scenes and, only when nothing is
/// wrong, registers the scenes. Every fault is collected; none stops the load early, none crashes it.
LoadedContent LoadContent(World& world, std::span<const ContentSource> sources, const TypeRegistry& types);
/// As the load of the folder `folder` would, with its files read already: the files that fields name are
/// checked in it, and the project must name its start scene.
LoadedContent LoadContent(World& world, std::span<const ContentSource> sources,
                          const std::filesystem::path& folder, const TypeRegistry& types);
LoadedContent LoadContentFolder(World& world, const std::filesystem::path& folder, const TypeRegistry& types);

/// Content loaded once and kept, over which one file at a time is checked and loaded in place of the kept
/// file of its name (or beside them, for a new name), many times faster than loading everything again: for
/// tools that check one changed file after another. The file is built against the assets, templates and
/// scenes the other files made, as the whole load builds it, and faults that need the whole content (unique
/// fields, the level count, the start scene) are checked with the kept files; then what it added is taken
/// away again and nothing is registered. The other files are not built again: a fault the change causes in
/// one of them (a scene placing a template the new text no longer has) is found only by the whole load.
class LayeredContent {
public:
    /// Loads `sources`, read from `folder`, into `world` as LoadContent does; the world and the types must
    /// outlive this.
    LayeredContent(World& world, std::span<const ContentSource> sources, std::filesystem::path folder,
                   const TypeRegistry& types);
    ~LayeredContent();
    LayeredContent(const LayeredContent&) = delete;
    LayeredContent& operator=(const LayeredContent&) = delete;

    /// The load of every file; CheckOver needs it without a fault.
    const LoadedContent& Base() const;
    /// Every fault of `file` over the kept content (none when it loads).
    std::vector<ContentError> CheckOver(const ContentSource& file);

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace sf
