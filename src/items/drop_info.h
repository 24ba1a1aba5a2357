#pragma once
#include "platform/asset.h"
#include "platform/fields.h"

#include <string>

namespace sf {

class Sprite;

/// One kind of item. Counts everywhere are keyed by the identity of this asset; saved data names the kind
/// by `Name`, which is unique within the vault's catalogue.
class DropInfo : public Asset {
public:
    static constexpr auto Fields() {
        return sf::Fields(Field{"Name", &DropInfo::Name, FieldRule::Unique}, Field{"Icon", &DropInfo::Icon});
    }

    std::string Name;
    const Sprite* Icon = nullptr;  // shown in store rows and floating labels
};

}  // namespace sf
