#include "tutorial/drag_hand.h"

#include "core/game_vault_manager.h"
#include "core/save_data_manager.h"
#include "platform/ui_widgets.h"

#include <algorithm>
#include <cmath>

namespace sf {

namespace {

// The cycle's parts, as fractions of it: the finger comes down, drags, rests at the end, lifts away.
constexpr float kPressEnd = 0.08f;
constexpr float kDragEnd = 0.6f;
constexpr float kRestEnd = 0.88f;

float SmoothStep(float t) { return t * t * (3.0f - 2.0f * t); }

}  // namespace

void DragHand::Start() {
    if (hand) handAlpha_ = hand->color.w;
    if (ring) ringAlpha_ = ring->color.w;
    if (SaveDataManager::HasSeenHint(hintId)) {
        Hide();
        return;
    }
    showing_ = true;
    phase_ = 0.0f;
    if (vaultManager) vaultManager->OnPlayerMove.AddListener<&DragHand::PlayerMoved>(this);
    Tick(0.0f);
}

void DragHand::OnTeardown() {
    if (showing_ && vaultManager) vaultManager->OnPlayerMove.RemoveListener<&DragHand::PlayerMoved>(this);
}

void DragHand::Tick(float deltaSeconds) {
    if (!showing_ || !hand) return;
    phase_ = std::fmod(phase_ + deltaSeconds, cycleSeconds);
    const float t = phase_ / cycleSeconds;
    const float along = SmoothStep(std::clamp((t - kPressEnd) / (kDragEnd - kPressEnd), 0.0f, 1.0f));
    // Fades in as the finger comes down and out as it lifts, so the loop has no jump.
    const float shown = t < kPressEnd  ? t / kPressEnd
                        : t < kRestEnd ? 1.0f
                                       : 1.0f - (t - kRestEnd) / (1.0f - kRestEnd);
    const Vec2 at = from + (to - from) * along;
    Transform& self = hand->transform();
    self.SetLocalPosition(Vec3{at, self.LocalPosition().z});
    hand->color.w = handAlpha_ * shown;
    if (ring) ring->color.w = ringAlpha_ * shown;
}

void DragHand::PlayerMoved() {
    if (!showing_) return;
    SaveDataManager::MarkHintSeen(hintId);
    if (vaultManager) vaultManager->OnPlayerMove.RemoveListener<&DragHand::PlayerMoved>(this);
    Hide();
}

void DragHand::Hide() {
    showing_ = false;
    if (hand) hand->gameObject().SetActive(false);
    if (ring) ring->gameObject().SetActive(false);
}

}  // namespace sf
