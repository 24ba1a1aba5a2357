#pragma once
#include "platform/fields.h"
#include "platform/object.h"
#include "platform/ref.h"

namespace sf {

/// The card a level opens with, naming what is new in it: shown as the level starts, it stays `showSeconds`
/// and shrinks away.
class LevelCard : public Component {
public:
    static constexpr auto Fields() {
        return sf::Fields(Field{"card", &LevelCard::card}, Field{"showSeconds", &LevelCard::showSeconds});
    }

    void Start() override;
    void Tick(float deltaSeconds) override;

private:
    Ref<GameObject> card;
    float showSeconds = 4.0f;

    float shownFor_ = 0.0f;
    bool leaving_ = false;
};

}  // namespace sf
