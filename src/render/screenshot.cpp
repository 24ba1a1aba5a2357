/*
 * Copies pixels out of OpenGL and stores them as PNG files. ReadFramebuffer returns its rows from
 * the top, the order the PNG encoder takes, so its result can go straight to WritePng. WritePng
 * encodes the whole picture in memory before it opens the file, so a failed encoding leaves a file
 * already at that path as it was.
 */
#include "render/screenshot.h"

#include "device/render_error.h"

#include <GLES3/gl3.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace sf {

PixelImage ReadFramebuffer(Int2 size) {
    PixelImage image{size,
                     std::vector<uint8_t>(static_cast<size_t>(size.x) * static_cast<size_t>(size.y) * 4)};
    // A zero width or height gives an empty buffer. Leaving here also keeps size.y - 1 below from
    // wrapping around.
    if (image.rgba.empty()) return image;
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
    // GL hands the bottom row first.
    const size_t rowBytes = static_cast<size_t>(size.x) * 4;
    std::vector<uint8_t> row(rowBytes);
    // Swaps rows from the outside in: with 5 rows, 0 and 4, then 1 and 3, while row 2 stays.
    for (size_t top = 0, bottom = static_cast<size_t>(size.y) - 1; top < bottom; ++top, --bottom) {
        uint8_t* a = image.rgba.data() + top * rowBytes;
        uint8_t* b = image.rgba.data() + bottom * rowBytes;
        std::memcpy(row.data(), a, rowBytes);
        std::memcpy(a, b, rowBytes);
        std::memcpy(b, row.data(), rowBytes);
    }
    return image;
}

void WritePng(const std::filesystem::path& path, const PixelImage& image) {
    if (image.size.x <= 0 || image.size.y <= 0 ||
        image.rgba.size() != static_cast<size_t>(image.size.x) * image.size.y * 4)
        throw RenderError(path.string() + ": no image to write");
    // Encoded in memory and written here, where every write and the close are checked: stb's own file
    // writer reports success for a file the disk could not take.
    std::string png;
    const auto append = [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
    };
    if (stbi_write_png_to_func(append, &png, image.size.x, image.size.y, 4, image.rgba.data(),
                               image.size.x * 4) == 0)
        throw RenderError(path.string() + ": cannot encode the PNG file");
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        throw RenderError(path.string() + ": cannot write the PNG file: " + std::strerror(errno));
    // The flush pushes buffered bytes out now, so that a full disk shows up while errno still
    // tells the reason.
    const bool written = std::fwrite(png.data(), 1, png.size(), file) == png.size() && std::fflush(file) == 0;
    // Saved before fclose, which may overwrite errno.
    const int writeErrno = errno;
    // fclose comes first in the condition so that the file is closed even after a failed write.
    if (std::fclose(file) != 0 || !written)
        throw RenderError(path.string() +
                          ": cannot write the PNG file: " + std::strerror(written ? errno : writeErrno));
}

}  // namespace sf
