#pragma once
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace sf {

/// Content files, joystick scripts and pictures are far smaller; anything larger is not one of them.
constexpr std::size_t kMaxInputFileBytes = std::size_t{16} << 20;

/// The whole of a file the game reads as input (content, a joystick script). Only a regular file of at most
/// `maxBytes` is read: a directory, a FIFO or a device is refused without blocking on it. On failure, none
/// with `why` saying what is wrong ("is a directory, not a file"), for the caller to put after the name.
std::optional<std::string> ReadInputFile(const std::filesystem::path& file, std::string& why,
                                         std::size_t maxBytes = kMaxInputFileBytes);

}  // namespace sf
