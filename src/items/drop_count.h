#pragma once
#include "platform/fields.h"

namespace sf {

class DropInfo;

/// A kind and how many of it: the authored needs, costs and loot.
struct DropCount {
    static constexpr auto Fields() {
        return sf::Fields(Field{"Drop", &DropCount::Drop}, Field{"Count", &DropCount::Count});
    }

    const DropInfo* Drop = nullptr;
    int Count = 0;
};

}  // namespace sf
