#pragma once
#include "platform/asset.h"

#include <string>

namespace sf {

/// One kind of item. Counts everywhere are keyed by the identity of this asset; saved data names the kind
/// by `Name`, which is unique within the vault's catalogue.
class DropInfo : public Asset {
public:
    std::string Name;
    std::string Icon;  // the sprite shown in store rows and floating labels, by content name
};

}  // namespace sf
