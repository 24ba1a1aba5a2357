#pragma once
// The one place the game reads its input files: content, pictures, shaders, sounds, the font and joystick
// scripts all come through ReadInputFile (docs/android.md: where an APK's assets would be read instead).
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace sf {

/// Content files, pictures, sounds, fonts and joystick scripts are far smaller; anything larger is not one of
/// them.
constexpr std::size_t kMaxInputFileBytes = std::size_t{16} << 20;

/// The whole of a file the game reads as input. Only a regular file of at most
/// `maxBytes` is read: a directory, a FIFO or a device is refused without blocking on it. On failure, none
/// with `why` saying what is wrong ("is a directory, not a file"), for the caller to put after the name.
std::optional<std::string> ReadInputFile(const std::filesystem::path& file, std::string& why,
                                         std::size_t maxBytes = kMaxInputFileBytes);

}  // namespace sf
