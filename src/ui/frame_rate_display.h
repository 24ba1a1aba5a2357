#pragma once
#include "platform/fields.h"
#include "platform/object.h"
#include "platform/ref.h"

namespace sf {

class Text;

/// Shows the frame rate in debug builds (its object switches itself off in release builds).
class FrameRateDisplay : public Component {
public:
    static constexpr auto Fields() { return sf::Fields(Field{"text", &FrameRateDisplay::text}); }

    void Start() override;
    void Tick(float deltaSeconds) override;

private:
    Ref<Text> text;
    float elapsed_ = 0.0f;
    int frames_ = 0;
};

}  // namespace sf
