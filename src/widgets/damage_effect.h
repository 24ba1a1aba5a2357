#pragma once
#include "platform/fields.h"
#include "platform/object.h"
#include "platform/ref.h"

namespace sf {

class Text;

/// The floating damage number ("-12", "slow") over a hit enemy. It has no behaviour of its own: the enemy
/// creates, turns, fills, animates and destroys it.
class DamageEffect : public Component {
public:
    static constexpr auto Fields() { return sf::Fields(Field{"text", &DamageEffect::text}); }

    Text* GetText() const { return text.Get(); }

private:
    Ref<Text> text;
};

}  // namespace sf
