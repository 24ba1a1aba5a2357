#include "ui/screen_confetti.h"

#include "platform/scene.h"
#include "platform/ui_widgets.h"

namespace sf {
namespace {
constexpr float kGravity = 1400.0f;  // reference pixels a second squared
constexpr float kTop = 960.0f;       // the top of the 1920-pixel screen from its middle
}  // namespace

void ScreenConfetti::Start() {
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    pieces_.clear();
    for (int i = 0; i < count; ++i) {
        GameObject& object = CreateObject("Confetti Piece", &transform());
        const float across = unit(random_) * 2.0f - 1.0f;
        object.transform().SetLocalPosition({across * 500.0f, kTop + unit(random_) * 300.0f, 0.0f});
        auto& image = object.AddComponent<Image>();
        image.size = unit(random_) < 0.5f ? Vec2{22.0f, 34.0f} : Vec2{34.0f, 20.0f};
        if (!colors.empty()) image.color = colors[static_cast<std::size_t>(i) % colors.size()];
        // Thrown down and sideways from above the top edge, drifting as they fall.
        pieces_.push_back({&image, {(unit(random_) - 0.5f) * 500.0f, -(200.0f + unit(random_) * 700.0f)}});
    }
    age_ = 0.0f;
}

void ScreenConfetti::Tick(float deltaSeconds) {
    if (pieces_.empty()) return;
    age_ += deltaSeconds;
    const float fade = 1.0f - std::min(1.0f, std::max(0.0f, (age_ - seconds * 0.7f) / (seconds * 0.3f)));
    for (Piece& piece : pieces_) {
        piece.velocity.y -= kGravity * deltaSeconds;
        piece.velocity *= 1.0f - std::min(1.0f, 1.5f * deltaSeconds);  // the air holds them back
        Transform& at = piece.image->transform();
        at.SetLocalPosition(at.LocalPosition() + Vec3{piece.velocity * deltaSeconds, 0.0f});
        piece.image->color.w = fade;
    }
    if (age_ < seconds) return;
    for (Transform* child : transform().Children()) Destroy(child->gameObject());
    pieces_.clear();
}

}  // namespace sf
