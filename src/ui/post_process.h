#pragma once
#include "platform/camera.h"
#include "platform/fields.h"

#include <string>

namespace sf {

class GameVaultManager;

/// The lost-headquarters look: on the rendering camera, draws every frame through the authored full-screen
/// shader (its colour-safe one under that palette) while the headquarters is lost, and passes the image
/// through unchanged while it stands.
class PostProcess : public ImageEffect {
public:
    static constexpr auto Fields() {
        return sf::Fields(Field{"shader", &PostProcess::shader, FieldRule::File},
                          Field{"safeShader", &PostProcess::safeShader, FieldRule::File},
                          Field{"vaultManager", &PostProcess::vaultManager});
    }

    void Start() override;
    const ScreenMaterial* ChooseScreenMaterial() override;

private:
    /// A fragment shader file, relative to the content folder (content/shaders/lost_base.frag).
    std::string shader;
    /// The same look for the colour-safe palette (Display::ColourSafe), which does not rely on red; empty:
    /// `shader` serves both.
    std::string safeShader;
    GameVaultManager* vaultManager = nullptr;

    ScreenMaterial material;
    ScreenMaterial safeMaterial;
};

}  // namespace sf
