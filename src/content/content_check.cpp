/*
 * Loads a content folder into a scratch world, clears that world and the layer names, then prints
 * the faults or a one-line summary and returns the matching exit code.
 */
#include "content/content_check.h"

#include "content/content_loader.h"
#include "engine/world.h"

namespace sf {

int RunContentCheck(World& world, const std::filesystem::path& dir, const TypeRegistry& types,
                    std::ostream& out, std::ostream& err) {
    const LoadedContent content = LoadContentFolder(world, dir, types);
    // Clears before either return; below, only error texts and counts are read, never the template
    // pointers.
    world.Reset();
    Layers::Reset();
    for (const ContentError& e : content.errors) err << e.ToString() << '\n';
    if (!content.Ok()) {
        out << "content check: " << content.errors.size()
            << (content.errors.size() == 1 ? " problem" : " problems") << " in " << dir.string() << '\n';
        return 1;
    }
    out << "content check: " << dir.string() << " is sound (" << content.assetCount << " assets, "
        << content.templates.size() << " templates, " << content.scenes.size() << " scenes)\n";
    return 0;
}

}  // namespace sf
