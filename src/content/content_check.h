#pragma once
#include "content/type_registry.h"

#include <filesystem>
#include <ostream>

namespace sf {

class World;

/// `stackfort content check [DIR]`: loads the content folder as the game would, with the registered types,
/// writes every fault to `err`, one a line, and a summary to `out`. Returns 0 when the content is sound and 1
/// otherwise. It loads into `world` and forgets it all again (World::Reset and the layer names), so it runs
/// in a world that does nothing else.
int RunContentCheck(World& world, const std::filesystem::path& dir, const TypeRegistry& types,
                    std::ostream& out, std::ostream& err);

}  // namespace sf
