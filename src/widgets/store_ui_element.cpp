/*
 * Writes the bare count and the drop's icon; a null drop updates the number but leaves the icon.
 */
#include "widgets/store_ui_element.h"

#include "items/drop_info.h"
#include "platform/ui_widgets.h"

#include <string>

namespace sf {

void StoreUIElement::Fill(const DropInfo* drop, int count) {
    if (dropCountText) dropCountText->text = std::to_string(count);
    if (icon && drop) icon->sprite = drop->Icon;
}

}  // namespace sf
