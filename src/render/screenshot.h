#pragma once
#include "platform/math.h"

#include <cstdint>
#include <filesystem>
#include <vector>

namespace sf {

/// RGBA pixels of an image, rows from the top.
struct PixelImage {
    Int2 size{};
    std::vector<uint8_t> rgba;
};

/// Reads the bound read framebuffer's colour, `size` pixels from the bottom-left corner.
PixelImage ReadFramebuffer(Int2 size);

/// Writes `image` as a PNG; throws RenderError naming the path when it cannot.
void WritePng(const std::filesystem::path& path, const PixelImage& image);

}  // namespace sf
