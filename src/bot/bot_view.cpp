/*
 * Reads the live scene into plain records for the bots. Building a View scans the scene once, and
 * the lists, overlay and arrows then keep the values of that moment, while Recall, WayClear,
 * OnScreen and TapNextLevel go back to the live objects. The View holds a bare pointer to the
 * player's component, so it must not be used after that player is gone. ShopView is separate and
 * reads the progression anew on each call, naming offers by their index.
 */
#include "bot/bot_view.h"

#include "bot/bot_moves.h"
#include "combat/build_tower.h"
#include "combat/enemy.h"
#include "combat/recovery_player_base.h"
#include "core/progression.h"
#include "economy/open_location_trigger.h"
#include "economy/portal.h"
#include "economy/resource.h"
#include "economy/take_drop.h"
#include "items/drop.h"
#include "platform/camera.h"
#include "platform/physics.h"
#include "platform/scene.h"
#include "platform/ui_widgets.h"
#include "player/player_move_controller.h"
#include "tutorial/tutorial_controller.h"
#include "ui/level_ui_controller.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace sf {
namespace {

bool Shown(const Ref<GameObject>& object) { return object && object->ActiveInHierarchy(); }

// Kinds are compared by pointer, and the first entry of a kind gives the count; later entries of
// the same kind are not added to it.
int CountOf(std::span<const ItemCount> counts, ItemKind kind) {
    const auto it =
        std::find_if(counts.begin(), counts.end(), [&](const ItemCount& c) { return c.kind == kind; });
    return it != counts.end() ? it->count : 0;
}

}  // namespace

// Held only to know the thing again and to name it to a look past it; nothing is changed through it.
Seen::Seen(Component& thing) : thing_(&thing) {}

int PlayerSight::Carrying(ItemKind kind) const { return CountOf(stack, kind); }

int PadSight::Wants(ItemKind kind) const { return CountOf(wanted, kind); }

View::View() {
    if (PlayerMoveController* player = FindObjectOfType<PlayerMoveController>()) {
        // Set before the pads are scanned, because LookAt needs it to tell whether the player is
        // handing items over to a pad.
        playerThing_ = player;
        player_ = PlayerSight{.seen = Seen(*player),
                              .position = player->transform().Position(),
                              .forward = player->transform().Forward(),
                              .health = player->CurrentHp(),
                              .canMove = player->IsCanMove(),
                              .stack = {}};
        player->Store().ForEach([&](const DropInfo* kind, int count) {
            player_->stack.push_back({kind, count});
        });
    }
    for (TakeDrop* pad : FindObjectsOfType<TakeDrop>()) pads_.push_back(LookAt(*pad));
    for (Resource* node : FindObjectsOfType<Resource>()) {
        // A node without a drop is still listed, with a null `yields`, so its place stays known.
        const Drop* yields = node->GetDrop();
        nodes_.push_back({.seen = Seen(*node),
                          .position = node->transform().Position(),
                          .yields = yields != nullptr ? yields->GetDropInfo() : nullptr,
                          .harvestable = node->IsCanCollect()});
    }
    // Items on the stack hang under the player; only those on the ground lie about.
    for (Drop* item : FindObjectsOfType<Drop>())
        if (item->transform().Parent() == nullptr)
            items_.push_back(
                {.seen = Seen(*item), .position = item->transform().Position(), .kind = item->GetDropInfo()});
    for (const Enemy* enemy : Enemy::Started())
        if (enemy->CurrentHp() > 0.0f && enemy->gameObject().ActiveInHierarchy())
            enemies_.push_back(
                {.position = enemy->transform().Position(), .facingPlayer = enemy->IsPlayerTarget()});
    if (const LevelUIController* screen = FindObjectOfType<LevelUIController>()) {
        overlay_.winPanel = Shown(screen->winContainer);
        overlay_.nextLevelButton = static_cast<bool>(screen->nextLevelButton);
        overlay_.keepUnderAttack = Shown(screen->savePlayerBaseObject);
    }
    if (const TutorialController* tutorial = FindObjectOfType<TutorialController>()) {
        if (Shown(tutorial->tutorialArrowTransform))
            arrows_.overTarget = tutorial->tutorialArrowTransform->transform().Position();
        if (Shown(tutorial->navigationArrowTransform))
            arrows_.atFeet = tutorial->navigationArrowTransform->transform().Forward();
    }
}

// Takes a Component so that the header need not name TakeDrop. The static_cast relies on the
// callers: the constructor passes a TakeDrop and Recall checks the type first.
PadSight View::LookAt(Component& thing) const {
    auto& pad = static_cast<TakeDrop&>(thing);
    PadSight sight;
    sight.seen = Seen(pad);
    sight.position = pad.transform().Position();
    // NeedDrops gives the kinds and their order, while the number comes from NeedDropCount and not
    // from the entry itself.
    for (const DropCount& need : pad.NeedDrops())
        sight.wanted.push_back({need.Drop, pad.NeedDropCount(need.Drop)});
    sight.accepting = pad.CanAddDrop();
    sight.builtFromStart = pad.IsPreComplete();
    const auto* player = static_cast<const PlayerMoveController*>(playerThing_);
    sight.receiving = player != nullptr && player->IsHandingOverTo(pad);
    // The kind of point is found by its runtime type; a pad that is none of these keeps the tower,
    // recovery, gate and portal fields at their defaults.
    if (const auto* build = dynamic_cast<const BuildTower*>(&pad)) {
        sight.tower = true;
        sight.towerLevel = build->CurrentLevel();
    }
    sight.recovery = dynamic_cast<const RecoveryPlayerBase*>(&pad) != nullptr;
    const auto* gate = dynamic_cast<const OpenLocationTrigger*>(&pad);
    sight.openGate = gate != nullptr && gate->IsOpen();
    const auto* portal = dynamic_cast<const Portal*>(&pad);
    sight.activePortal = portal != nullptr && portal->IsActive();
    return sight;
}

// Looks at the pad itself instead of searching `pads_`, so the counts are current. The cast gives
// null for a null pointer as well as for a thing that is no deposit point, and both end as no
// sight.
std::optional<PadSight> View::Recall(const Seen& pad) const {
    auto* point = dynamic_cast<TakeDrop*>(pad.thing_.Get());
    if (point == nullptr) return std::nullopt;
    return LookAt(*point);
}

// Slides a sphere of 0.4 m radius along the line in samples and stops at the first solid collider.
// The length is measured on the ground, and one that is not finite counts as blocked.
bool View::WayClear(Vec3 from, Vec3 to, const Seen& ignore, float shortOf) const {
    const float length = FlatDistance(from, to);
    if (!std::isfinite(length)) return false;
    const Transform* traveller = playerThing_ != nullptr ? &playerThing_->transform() : nullptr;
    const GameObject* ignored = ignore.thing_ ? &ignore.thing_->gameObject() : nullptr;
    std::array<Collider*, 8> found{};
    // Every half metre or a little less, the last sample `shortOf` before the end wherever the walk starts (a
    // step's worth of difference in the start must not make a post at the end come and go). Counted in whole
    // samples so a far target cannot stall a float step, and no more than kMaxSamples so it cannot stall the
    // frame either.
    constexpr int kMaxSamples = 8192;  // keeps the half metre across the whole world
    // With 4.8 m to go and 0.5 m short, the limit is 4.3 m, which gives 9 samples about 0.48 m
    // apart. A limit of zero or less gives no samples, so the way counts as clear, and with
    // `shortOf` not negative the division by `length` below is never by zero.
    const float limit = length - shortOf;
    const float natural = std::max(std::ceil(limit / 0.5f), 0.0f);
    // Compared as floats before the cast, since converting a float too large for an int is
    // undefined. Past 4096 m the count stays at the cap and the spacing grows beyond half a metre.
    const int count = natural > static_cast<float>(kMaxSamples) ? kMaxSamples : static_cast<int>(natural);
    const float spacing = count > 0 ? limit / static_cast<float>(count) : 0.0f;
    for (int k = 1; k <= count; ++k) {
        const float d = spacing * static_cast<float>(k);
        Vec3 sample = from + (to - from) * (d / length);
        // Overrides the interpolated height, so each sample lies one metre above the start even
        // when the target is higher or lower.
        sample.y = from.y + 1.0f;
        const int n = Physics::OverlapSphere(sample, 0.4f, found, LayerMask::All());
        for (int i = 0; i < n; ++i) {
            // `found` is reused by each sample, and only its first `n` entries belong to this one.
            const Collider& c = *found[static_cast<std::size_t>(i)];
            if (c.isTrigger || &c.gameObject() == ignored ||
                (traveller != nullptr && c.transform().IsChildOf(*traveller)) ||
                (ignored != nullptr && c.transform().IsChildOf(ignored->transform())) ||
                c.gameObject().GetComponent<Drop>() != nullptr)
                continue;
            return false;
        }
    }
    return true;
}

// Without a main camera, or when the projection gives no pixel, the place counts as off screen.
// Points exactly on the border count as inside.
bool View::OnScreen(Vec3 world, Vec2 screenPx) const {
    const Camera* camera = Camera::Main();
    if (camera == nullptr) return false;
    const std::optional<Vec2> px = camera->WorldToScreen(world, screenPx);
    return px && !(px->x < 0.0f || px->y < 0.0f || px->x > screenPx.x || px->y > screenPx.y);
}

// Finds the controller again instead of keeping a pointer from the scan, and does nothing when it
// or its button is missing.
void View::TapNextLevel() const {
    const LevelUIController* screen = FindObjectOfType<LevelUIController>();
    if (screen != nullptr && screen->nextLevelButton) screen->nextLevelButton->Click();
}

int ShopView::Coins() const { return shop_->Coins(); }

// Adds one entry per upgrade, even when there is no price, so the indexes match those Buy takes:
// with the second of three offers bought out, index 2 still names the third.
std::vector<std::optional<int>> ShopView::Prices() const {
    std::vector<std::optional<int>> prices;
    for (const Progression::Upgrade& offer : shop_->Upgrades())
        prices.push_back(shop_->NextPrice(offer.Kind));
    return prices;
}

// Const covers only the wrapper's pointer, so this still changes the progression behind it.
void ShopView::Buy(std::size_t offer) const { shop_->Buy(shop_->Upgrades().at(offer).Kind); }

}  // namespace sf
