#pragma once
#include "platform/fields.h"
#include "platform/object.h"
#include "platform/ref.h"

namespace sf {

class DropInfo;
class Image;
class Text;

/// One row of a store panel or a need canvas: the kind's icon and a count.
class StoreUIElement : public Component {
public:
    static constexpr auto Fields() {
        return sf::Fields(Field{"dropCountText", &StoreUIElement::dropCountText},
                          Field{"icon", &StoreUIElement::icon});
    }

    void Fill(const DropInfo* drop, int count);

private:
    Ref<Text> dropCountText;
    Ref<Image> icon;
};

}  // namespace sf
