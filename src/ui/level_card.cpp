#include "ui/level_card.h"

#include "platform/tween.h"

namespace sf {

void LevelCard::Start() {
    shownFor_ = 0.0f;
    leaving_ = false;
    if (!card) return;
    // At full size from the first frame, so it is read whole; only its leaving moves.
    card->SetActive(true);
    card->transform().SetLocalScale(Vec3{1.0f});
}

void LevelCard::Tick(float deltaSeconds) {
    if (!card || leaving_) return;
    shownFor_ += deltaSeconds;
    if (shownFor_ < showSeconds) return;
    leaving_ = true;
    const Ref<GameObject> leaving = card;
    Tween::Scale(card->transform(), 0.0f, 0.3f).SetEase(Ease::InBack).OnComplete([leaving] {
        if (leaving) leaving->SetActive(false);
    });
}

}  // namespace sf
