#pragma once
#include "platform/ui.h"

#include <GLES3/gl3.h>

#include <filesystem>
#include <vector>

namespace sf {

/// The UI's pictures, loaded from PNG files into GL textures and kept until this object goes. Needs a
/// current GL context for its lifetime.
class SpriteTextures {
public:
    SpriteTextures() = default;
    ~SpriteTextures();
    SpriteTextures(const SpriteTextures&) = delete;
    SpriteTextures& operator=(const SpriteTextures&) = delete;

    /// Loads a PNG (any channel count; drawn as RGBA). Throws RenderError naming the file and the decoder's
    /// reason when it cannot be read. Loading the same path twice gives two sprites.
    SpriteId Load(const std::filesystem::path& pngFile);
    /// The texture of a loaded sprite; 0 for none or for an id this object did not give out.
    GLuint Texture(SpriteId sprite) const;

private:
    std::vector<GLuint> textures_;
};

}  // namespace sf
