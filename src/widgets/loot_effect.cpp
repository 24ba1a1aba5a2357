/*
 * Writes a sign and a count, so 3 with isMinus gives "-3", and keeps the old icon when data is
 * null.
 */
#include "widgets/loot_effect.h"

#include "items/drop_info.h"
#include "platform/ui_widgets.h"

#include <string>

namespace sf {

void LootEffect::Fill(const DropInfo* data, int count, bool isMinus) {
    if (text) {
        std::string label(1, isMinus ? '-' : '+');
        label += std::to_string(count);
        text->text = std::move(label);
    }
    if (icon && data) icon->sprite = data->Icon;
}

}  // namespace sf
