/*
 * Shows short hints about pads, at most one at a time, each with a text line and a bobbing arrow.
 * While a hint stands, a tick only checks whether it is done and turns the second arrow; otherwise
 * it looks for the nearest hint that is due and not yet seen. Showing a hint records the pad's
 * needs and level, and later ticks compare against these to notice that the player acted. The
 * keep's change of state and the win arrive as events and can take a hint down between ticks.
 */
#include "tutorial/one_time_hints.h"

#include "combat/build_tower.h"
#include "core/game_vault_manager.h"
#include "core/save_data_manager.h"
#include "economy/take_drop.h"
#include "items/drop_store.h"
#include "platform/clock.h"
#include "platform/scene.h"
#include "platform/ui_widgets.h"
#include "tutorial/arrow_pointing.h"
#include "tutorial/tutorial_controller.h"

#include <algorithm>
#include <limits>

namespace sf {

namespace {

/// Units the pad still lacks that no hand-over brings.
int Outstanding(const TakeDrop& pad) {
    // Clamped per drop, so a surplus of one cannot hide a lack of another: 3 missing and -1
    // missing give 3, not 2.
    int missing = 0;
    for (const DropCount& need : pad.NeedDrops()) missing += std::max(pad.MissingDropCount(need.Drop), 0);
    return missing;
}

// A pad that is no build point reads as level 0 each time, so the level check in IsDone never
// fires for it.
int LevelOf(const TakeDrop& pad) {
    const auto* tower = dynamic_cast<const BuildTower*>(&pad);
    return tower ? tower->CurrentLevel() : 0;
}

bool CarriesSomethingFor(const TakeDrop& pad, const DropStore& carried) {
    return std::ranges::any_of(pad.NeedDrops(), [&](const DropCount& need) {
        return pad.MissingDropCount(need.Drop) > 0 && carried.Count(need.Drop) > 0;
    });
}

bool IsLive(const TakeDrop* pad) {
    return pad != nullptr && pad->IsActiveAndEnabled() && !pad->gameObject().IsDestroyRequested();
}

}  // namespace

void OneTimeHints::Start() {
    if (GameObject* shown = arrow.Get()) shown->SetActive(false);
    // Tick searches this copy rather than the save, so Show has to add to it as well.
    seen_ = SaveDataManager::HintsSeen();
    if (towerPads.empty())
        for (BuildTower* pad : FindObjectsOfType<BuildTower>()) towerPads.emplace_back(pad);
    tutorials_.clear();
    for (TutorialController* tutorial : FindObjectsOfType<TutorialController>())
        tutorials_.emplace_back(tutorial);
    if (vaultManager) {
        vaultManager->OnPlayerBaseChangeState.AddListener<&OneTimeHints::KeepState>(this);
        vaultManager->OnPlayerWin.AddListener<&OneTimeHints::LevelWin>(this);
    }
}

void OneTimeHints::OnTeardown() {
    if (vaultManager) {
        vaultManager->OnPlayerBaseChangeState.RemoveListener<&OneTimeHints::KeepState>(this);
        vaultManager->OnPlayerWin.RemoveListener<&OneTimeHints::LevelWin>(this);
    }
    // The bob loops without end, so it has to be stopped here.
    Tween::Kill(bob_);
}

void OneTimeHints::Tick(float /*deltaSeconds*/) {
    if (isWon_) return;
    if (Shown() != nullptr) {
        if (IsDone()) {
            Dismiss();
        } else if (GameObject* navigation = navigationArrow.Get()) {
            if (const GameObject* shownArrow = arrow.Get())
                TurnNavigationArrow(*navigation, shownArrow->transform().Position());
        }
        // Also taken right after a dismissal, so the next hint shows in a later tick at the
        // earliest.
        return;
    }
    if (TutorialGuides()) return;
    // Of the hints due, the one about the pad nearest the player: the arrow points at what the player is at.
    int due = -1;
    TakeDrop* dueTarget = nullptr;
    float nearest = std::numeric_limits<float>::max();
    for (std::size_t i = 0; i < hints.size(); ++i) {
        if (std::ranges::find(seen_, hints[i].Id) != seen_.end()) continue;
        TakeDrop* target = DueTarget(hints[i]);
        if (target == nullptr) continue;
        const float distance = DistanceToPlayer(*target);
        // On a tie the hint listed first wins. Ruins hints are due only while the keep is down and
        // pad hints only while it stands, so the two kinds never compete.
        if (distance < nearest) {
            nearest = distance;
            due = static_cast<int>(i);
            dueTarget = target;
        }
    }
    if (dueTarget != nullptr) Show(due, *dueTarget);
}

// Without a player the distance is 0, which still lets a ruins hint through, as that one needs no
// player.
float OneTimeHints::DistanceToPlayer(const TakeDrop& pad) const {
    const PlayerCharacter* player = vaultManager != nullptr ? vaultManager->Player.Get() : nullptr;
    return player != nullptr ? glm::distance(pad.transform().Position(), player->transform().Position())
                             : 0.0f;
}

TakeDrop* OneTimeHints::DueTarget(const OneTimeHint& hint) const {
    if (vaultManager == nullptr) return nullptr;
    const bool keepStands = vaultManager->IsPlayerBaseAlive();
    // Neither the notice radius nor what the player carries matters for the ruins.
    if (hint.When == HintMoment::Ruins) return !keepStands && IsLive(ruins.Get()) ? ruins.Get() : nullptr;
    const PlayerCharacter* player = vaultManager->Player.Get();
    if (!keepStands || player == nullptr) return nullptr;
    const bool upgrade = hint.When == HintMoment::TowerUpgrade;
    TakeDrop* nearest = nullptr;
    // Starting at the radius makes one comparison serve as both range check and nearest search:
    // with 12, a pad at 12.5 is skipped, one at 9 is taken, and then one at 10 is skipped.
    float nearestDistance = noticeRadius;
    for (const Ref<TakeDrop>& ref : upgrade ? towerPads : frostPads) {
        TakeDrop* pad = ref.Get();
        if (!IsLive(pad) || !pad->CanAddDrop()) continue;
        // A build point counts as complete once its tower stands; it then wants the next level.
        if (pad->IsPreComplete() != upgrade) continue;
        const float distance = DistanceToPlayer(*pad);
        if (distance > nearestDistance || !CarriesSomethingFor(*pad, player->Store())) continue;
        nearest = pad;
        nearestDistance = distance;
    }
    return nearest;
}

void OneTimeHints::Show(int index, TakeDrop& target) {
    const OneTimeHint& hint = hints[static_cast<std::size_t>(index)];
    // Seen as soon as it shows: a restart in the middle of it does not show it again.
    SaveDataManager::MarkHintSeen(hint.Id);
    seen_.push_back(hint.Id);
    shownIndex_ = index;
    target_ = &target;
    shownAt_ = Clock::Now();
    // The baseline for IsDone, taken before the player can react to the hint.
    outstandingAtShow_ = Outstanding(target);
    levelAtShow_ = LevelOf(target);
    if (Text* line = hintLine.Get()) {
        lineBefore_ = line->text;
        line->text = hint.Text;
    }
    if (GameObject* shownArrow = arrow.Get()) PointArrowAt(*shownArrow, target, bob_);
}

// A target that is gone or switched off counts as done, so the arrow does not stay over nothing.
bool OneTimeHints::IsDone() const {
    const OneTimeHint* hint = Shown();
    const TakeDrop* target = target_.Get();
    if (hint == nullptr || !IsLive(target)) return true;
    if (Clock::Now() - shownAt_ > static_cast<double>(hint->Seconds)) return true;
    // Lacking 5 at the start and 4 now ends the hint. The level is compared too, because a new
    // level may ask for more than the old one lacked: from 2 to 10 is no drop, yet the player has
    // acted. Upgrade pads are complete from the outset, so completeness cannot end their hint.
    return Outstanding(*target) < outstandingAtShow_ || LevelOf(*target) != levelAtShow_ ||
           (hint->When != HintMoment::TowerUpgrade && target->IsPreComplete());
}

// Does nothing when no hint stands, so LevelWin can call it without asking.
void OneTimeHints::Dismiss() {
    const OneTimeHint* hint = Shown();
    if (hint == nullptr) return;
    Tween::Kill(bob_);
    bob_ = {};
    if (GameObject* shownArrow = arrow.Get()) shownArrow->SetActive(false);
    if (GameObject* navigation = navigationArrow.Get()) navigation->SetActive(false);
    // What wrote the line since (the keep's own hint) keeps it.
    if (Text* line = hintLine.Get(); line && line->text == hint->Text) line->text = lineBefore_;
    shownIndex_ = -1;
    target_ = nullptr;
}

void OneTimeHints::KeepState(bool stands) {
    const OneTimeHint* hint = Shown();
    if (hint == nullptr) return;
    // The keep's fall ends what a pad hint told of (the pads are locked); its rebuilding ends the ruins one.
    if (stands == (hint->When == HintMoment::Ruins)) Dismiss();
}

void OneTimeHints::LevelWin() {
    Dismiss();
    // Tick stops at this flag and would no longer take a standing hint down, hence the dismissal
    // above.
    isWon_ = true;
}

bool OneTimeHints::TutorialGuides() const {
    return std::ranges::any_of(tutorials_, [](const Ref<TutorialController>& tutorial) {
        return tutorial && tutorial->IsGuiding();
    });
}

}  // namespace sf
