/*
 * Decodes PNG files into GL textures and hands out ids for them. Load appends each texture to a
 * list and returns its position plus one, which Texture turns back into the GL name. Entries are
 * not removed or reordered, so an id stays valid as long as the object.
 */
#include "render/sprite_textures.h"

#include "device/render_error.h"
#include "platform/input_file.h"

#include <stb_image.h>

#include <memory>
#include <optional>
#include <string>

namespace sf {

SpriteTextures::~SpriteTextures() {
    if (!textures_.empty()) glDeleteTextures(static_cast<GLsizei>(textures_.size()), textures_.data());
}

SpriteId SpriteTextures::Load(const std::filesystem::path& pngFile) {
    std::string why;
    const std::optional<std::string> bytes = ReadInputFile(pngFile, why);
    if (!bytes) throw RenderError(pngFile.string() + ": cannot load the sprite, it " + why);
    int width = 0, height = 0, channels = 0;
    // STBI_rgb_alpha makes the decoder expand the picture to four bytes per pixel, as the upload
    // below needs, whatever `channels` reports.
    const std::unique_ptr<stbi_uc, void (*)(void*)> pixels(
        stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes->data()),
                              static_cast<int>(bytes->size()), &width, &height, &channels, STBI_rgb_alpha),
        stbi_image_free);
    if (!pixels)
        throw RenderError(pngFile.string() + ": cannot load the sprite (" + stbi_failure_reason() + ")");

    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // No mipmaps are made, so this filter must not be a mipmap one, as GL's default is: the
    // texture would be incomplete and sample as black.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.get());
    textures_.push_back(texture);
    return SpriteId{static_cast<uint32_t>(textures_.size())};
}

GLuint SpriteTextures::Texture(SpriteId sprite) const {
    return sprite && sprite.value <= textures_.size() ? textures_[sprite.value - 1] : 0;
}

}  // namespace sf
