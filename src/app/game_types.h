#pragma once

namespace sf {

class TypeRegistry;

/// Names every component and shared-asset type content files may use: the game's and the engine's.
void RegisterGameTypes(TypeRegistry& types);

}  // namespace sf
