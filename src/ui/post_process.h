#pragma once
#include "platform/camera.h"
#include "platform/fields.h"

#include <string>

namespace sf {

class GameVaultManager;

/// The lost-headquarters look: on the rendering camera, draws every frame through the authored full-screen
/// shader while the headquarters is lost, and passes the image through unchanged while it stands.
class PostProcess : public ImageEffect {
public:
    static constexpr auto Fields() {
        return sf::Fields(Field{"shader", &PostProcess::shader, FieldRule::File},
                          Field{"vaultManager", &PostProcess::vaultManager});
    }

    void Start() override;
    const ScreenMaterial* ChooseScreenMaterial() override;

private:
    /// A fragment shader file, relative to the content folder (content/shaders/lost_base.frag).
    std::string shader;
    GameVaultManager* vaultManager = nullptr;

    ScreenMaterial material;
};

}  // namespace sf
