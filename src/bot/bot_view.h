#pragma once
// Everything the bots know of the game: what the screen shows a player, and what a player's finger does
// besides the stick (the win panel's button, the shop). The other files of src/bot/ include nothing of the
// game but this (src/bot/CMakeLists.txt refuses any other include), so a bot cannot learn what a player
// could not see.
#include "platform/math.h"
#include "platform/ref.h"

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace sf {

class Component;
class DropInfo;
class Progression;

/// A kind of item, told apart by its look (wood, stone, crystal...).
using ItemKind = const DropInfo*;

/// Something seen on the screen, to be known again while it is still there. A bot cannot reach into it.
class Seen {
public:
    Seen() = default;
    /// True while what was seen is still there.
    explicit operator bool() const { return static_cast<bool>(thing_); }
    /// The same thing (both gone counts as the same).
    friend bool operator==(const Seen& a, const Seen& b) { return a.thing_ == b.thing_; }

private:
    friend class View;
    explicit Seen(Component& thing);
    Ref<Component> thing_;
};

/// A count per item kind, as a label or the stack shows it.
struct ItemCount {
    ItemKind kind = nullptr;
    int count = 0;
};

struct PlayerSight {
    Seen seen;
    Vec3 position{0.0f};
    Vec3 forward{0.0f, 0.0f, 1.0f};
    float health = 0.0f;  // the bar's value
    bool canMove = false;
    std::vector<ItemCount> stack;  // what the player carries on its back
    /// How many of `kind` the stack holds.
    int Carrying(ItemKind kind) const;
};

/// A deposit point: its pad, the counts still wanted on its label, and what it builds or opens.
struct PadSight {
    Seen seen;
    Vec3 position{0.0f};
    std::vector<ItemCount> wanted;  // in the label's order, each the number still missing
    bool accepting = false;         // not locked (a point locked while the headquarters lies in ruins)
    bool builtFromStart = false;    // complete as the level begins (a tower that stands from the start)
    bool receiving = false;         // items are flying into it from the player's stack
    bool tower = false;             // a point that builds a tower and sells its levels
    int towerLevel = 0;
    bool recovery = false;  // the point that rebuilds the headquarters
    bool openGate = false;  // a gate that has opened
    bool activePortal = false;
    /// How many of `kind` the label still asks for (0 for a kind it does not list).
    int Wants(ItemKind kind) const;
};

/// A tree, rock or crystal.
struct NodeSight {
    Seen seen;
    Vec3 position{0.0f};
    ItemKind yields = nullptr;
    bool harvestable = false;  // not cut down (a node that is growing back still shows where it stands)
};

/// An item lying on the ground.
struct ItemSight {
    Seen seen;
    Vec3 position{0.0f};
    ItemKind kind = nullptr;
};

/// An enemy standing (not on its way out).
struct EnemySight {
    Vec3 position{0.0f};
    bool facingPlayer = false;  // it has stopped to fight the player
};

/// The screen's overlay.
struct OverlaySight {
    bool winPanel = false;
    bool nextLevelButton = false;  // the win panel's button
    bool keepUnderAttack = false;  // the warning that the headquarters is being struck
};

/// The tutorial's arrows, when drawn.
struct ArrowsSight {
    std::optional<Vec3> overTarget;  // the arrow over what to go to next
    std::optional<Vec3> atFeet;      // where the arrow at the character's feet points (its forward)
};

/// One look at the loaded scene as the screen shows it now, with the lists in the scene's order.
class View {
public:
    View();

    const std::optional<PlayerSight>& Player() const { return player_; }
    std::span<const PadSight> Pads() const { return pads_; }
    std::span<const NodeSight> Nodes() const { return nodes_; }
    std::span<const ItemSight> LooseItems() const { return items_; }
    std::span<const EnemySight> Enemies() const { return enemies_; }
    const OverlaySight& Overlay() const { return overlay_; }
    const ArrowsSight& Arrows() const { return arrows_; }

    /// The pad seen before, as it looks now, while it is there (a person remembers the point they worked on).
    std::optional<PadSight> Recall(const Seen& pad) const;
    /// True when nothing solid stands on the straight way from `from` to within `shortOf` metres of `to`, as
    /// the eye judges it at waist height: triggers, items, `ignore` and the player (when there is one) do not
    /// count.
    bool WayClear(Vec3 from, Vec3 to, const Seen& ignore, float shortOf = 0.5f) const;
    /// True when `world` is drawn inside a screen of `screenPx` pixels.
    bool OnScreen(Vec3 world, Vec2 screenPx) const;
    /// Taps the win panel's button.
    void TapNextLevel() const;

private:
    PadSight LookAt(Component& pad) const;

    std::optional<PlayerSight> player_;
    const Component* playerThing_ = nullptr;
    std::vector<PadSight> pads_;
    std::vector<NodeSight> nodes_;
    std::vector<ItemSight> items_;
    std::vector<EnemySight> enemies_;
    OverlaySight overlay_;
    ArrowsSight arrows_;
};

/// The shop as its screen shows it: the coins and each offer's next price.
class ShopView {
public:
    explicit ShopView(Progression& shop) : shop_(&shop) {}
    int Coins() const;
    /// Each offer's next price in the shop's order; none for an offer bought out.
    std::vector<std::optional<int>> Prices() const;
    void Buy(std::size_t offer) const;

private:
    Progression* shop_;
};

}  // namespace sf
