/*
 * Decides whether a file name found in a content field may be used. The name's text is judged
 * first, without touching the disk; given a folder, the links are then resolved, the file is read
 * and, under the Image rule, decoded. The result is the end of an error sentence, or "" for no
 * fault.
 */
#include "content/content_files.h"

#include "content/json_file.h"
#include "platform/input_file.h"

#include <stb_image.h>

#include <memory>
#include <optional>

namespace sf {

namespace {

// Compares whole path components, so "/data/content2" does not count as being inside
// "/data/content".
bool StartsWith(const std::filesystem::path& path, const std::filesystem::path& prefix) {
    auto p = path.begin();
    for (auto q = prefix.begin(); q != prefix.end(); ++q, ++p)
        if (p == path.end() || *p != *q) return false;
    return true;
}

std::string CheckPicture(const std::string& bytes) {
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    const int size = static_cast<int>(bytes.size());
    int width = 0, height = 0, channels = 0;
    // Reads the header alone, so that an oversized picture is refused before the decoder allocates
    // its pixels. A side of exactly 4096 still passes.
    if (stbi_info_from_memory(data, size, &width, &height, &channels) == 0)
        return std::string("is not a picture the game can read (") + stbi_failure_reason() + ")";
    if (width > kMaxImageSide || height > kMaxImageSide)
        return "is " + std::to_string(width) + " by " + std::to_string(height) + " pixels; at most " +
               std::to_string(kMaxImageSide) + " a side";
    const std::unique_ptr<stbi_uc, void (*)(void*)> pixels(
        stbi_load_from_memory(data, size, &width, &height, &channels, STBI_rgb_alpha), stbi_image_free);
    if (pixels == nullptr) return std::string("is a damaged picture (") + stbi_failure_reason() + ")";
    return "";
}

}  // namespace

std::string CheckContentFile(const std::string& named, FieldRule rule, const std::filesystem::path* folder) {
    namespace fs = std::filesystem;
    if (named.empty()) return "";
    const fs::path path(named);
    if (path.is_absolute() || path.has_root_name())
        return "expected a file inside the content folder, relative to it, not " + Quoted(named);
    // Folding the dots leaves ".." only at the front: "a/../b.png" becomes "b.png" and passes,
    // "a/../../b.png" becomes "../b.png" and is refused.
    const fs::path normal = path.lexically_normal();
    if (normal.empty() || *normal.begin() == "..") return Quoted(named) + " leaves the content folder";
    if (folder == nullptr) return "";

    std::error_code ec;
    const fs::path root = fs::weakly_canonical(*folder, ec);
    // A link inside the folder can point elsewhere, which the text check cannot see, so the
    // resolved target is compared with the resolved root.
    const fs::path target = fs::weakly_canonical(*folder / normal, ec);
    if (ec || !StartsWith(target, root)) return Quoted(named) + " leads out of the content folder";
    std::string why;
    const std::optional<std::string> bytes = ReadInputFile(target, why);
    if (!bytes) return "the file " + Quoted(named) + " " + why;
    if (rule == FieldRule::Image) {
        const std::string fault = CheckPicture(*bytes);
        if (!fault.empty()) return "the file " + Quoted(named) + " " + fault;
    }
    return "";
}

}  // namespace sf
