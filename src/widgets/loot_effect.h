#pragma once
#include "platform/fields.h"
#include "platform/object.h"
#include "platform/ref.h"

namespace sf {

class DropInfo;
class Image;
class Text;

/// The floating "+1" label shown when an item enters the player's store: the count, and the kind's icon
/// beside it.
class LootEffect : public Component {
public:
    static constexpr auto Fields() {
        return sf::Fields(Field{"text", &LootEffect::text}, Field{"icon", &LootEffect::icon});
    }

    void Fill(const DropInfo* data, int count, bool isMinus);

private:
    Ref<Text> text;
    Ref<Image> icon;
};

}  // namespace sf
