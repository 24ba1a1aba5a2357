#pragma once
#include "platform/fields.h"
#include "platform/math.h"
#include "platform/object.h"
#include "platform/ref.h"

#include <string>

namespace sf {

class GameVaultManager;
class Image;

/// Shows a newcomer the first drag: a hand over the joystick's place presses, drags a short way and lifts,
/// over and over, until the player first moves. Then it is gone for good: the move is saved under
/// `hintId` among the seen hints, so it never shows again in this save.
class DragHand : public Component {
public:
    static constexpr auto Fields() {
        using D = DragHand;
        return sf::Fields(Field{"vaultManager", &D::vaultManager}, Field{"hand", &D::hand},
                          Field{"ring", &D::ring}, Field{"hintId", &D::hintId}, Field{"from", &D::from},
                          Field{"to", &D::to}, Field{"cycleSeconds", &D::cycleSeconds, Range{0.2, 10.0}});
    }

    void Start() override;
    void Tick(float deltaSeconds) override;
    void OnTeardown() override;

    /// The hand is drawn (until the first move).
    bool IsShowing() const { return showing_; }

private:
    void PlayerMoved();
    void Hide();

    GameVaultManager* vaultManager = nullptr;
    /// The hand; its fingertip sits at the widget's position.
    Ref<Image> hand;
    /// Where the stick appears under the finger; shown while the finger is down. Optional.
    Ref<Image> ring;
    std::string hintId = "first_drag";
    /// The drag's start and end, as positions of the hand's object in its canvas (reference pixels).
    Vec2 from{0.0f};
    Vec2 to{0.0f, 220.0f};
    float cycleSeconds = 1.8f;

    bool showing_ = false;
    float phase_ = 0.0f;  // seconds into the current cycle
    float handAlpha_ = 1.0f;
    float ringAlpha_ = 1.0f;
};

}  // namespace sf
