#pragma once
#include <filesystem>
#include <optional>
#include <string>

namespace sf {

/// The per-user folder the platform gives this game for its save and logs (made if missing), or none with
/// the reason in `problem`.
std::optional<std::filesystem::path> UserDataFolder(std::string& problem);

}  // namespace sf
