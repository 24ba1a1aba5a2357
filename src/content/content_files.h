#pragma once
// The files that content fields name (FieldRule::File and FieldRule::Image in platform/fields.h).
#include "platform/fields.h"

#include <filesystem>
#include <string>

namespace sf {

/// Pictures larger than this on a side are refused: decoding one would take more memory than a phone spares.
constexpr int kMaxImageSide = 4096;

/// What is wrong with `named`, a field's file name under `rule`, or "" when nothing is. "" names no file. It
/// must be relative and stay inside the content folder; with a folder, it must also be a regular file there
/// (followed through links, still inside the folder) within the input size cap, and for an Image decode.
std::string CheckContentFile(const std::string& named, FieldRule rule, const std::filesystem::path* folder);

}  // namespace sf
