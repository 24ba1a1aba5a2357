#pragma once
// `stackfort save ...`: look at and repair the saved progress from the command line.
#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

namespace sf {

class SettingsStore;
class World;

/// Runs one save command in `world` (whose services the game's save readers reach); `args` are the words
/// after "save" (the app has already taken --data-dir):
///     show               every key with its stored value, and how the game reads a missing or bad one
///     reset              clears the level progress (every key but "last_level")
///     reset --all        clears every key
///     set KEY VALUE      checks VALUE against the key's kind and record layout, then writes it
/// A bad command, key or value is reported on `err`, naming it, and changes nothing.
/// Returns 0 on success, 2 for a bad command, key or value, 1 when the store could not be opened or written.
int RunSaveTool(World& world, const std::vector<std::string>& args, const std::filesystem::path& dataFolder,
                std::ostream& out, std::ostream& err);

/// The same against a store the caller opened (tests use an in-memory one). Never returns 1.
int RunSaveTool(World& world, const std::vector<std::string>& args, SettingsStore& store, std::ostream& out,
                std::ostream& err);

}  // namespace sf
