/*
 * Fills three parts of the fight display each frame: the keep's health bar, the wave countdown and
 * the pointer to an approaching enemy. Start looks up the camps and, if unset, the headquarters;
 * Tick then reads their state afresh. The parts don't depend on each other, and each is skipped
 * when its own widget is missing.
 */
#include "ui/fight_overlay.h"

#include "combat/enemy_base.h"
#include "combat/player_base.h"
#include "combat/walkable_enemy.h"
#include "core/game_vault_manager.h"
#include "platform/scene.h"
#include "platform/ui_widgets.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace sf {

void FightOverlay::Start() {
    camps_.clear();
    // Gathered once, so a camp created later is not counted in the wave line.
    for (EnemyBase* camp : FindObjectsOfType<EnemyBase>()) camps_.emplace_back(camp);
    if (!playerBase) playerBase = FindObjectOfType<PlayerBase>();
    if (keepRow) keepRow->SetActive(static_cast<bool>(playerBase));
    if (pointer) pointer->SetActive(false);
}

void FightOverlay::Tick(float) {
    ShowKeep();
    ShowWaves();
    ShowPointer();
}

std::string FightOverlay::WaveLine(double seconds) {
    std::string line;
    WriteWaveLine(seconds, line);
    return line;
}

void FightOverlay::WriteWaveLine(double seconds, std::string& out) {
    if (seconds < 0.0) {
        out.clear();
        return;
    }
    // Rounded up, so 11.2 reads as 12 and the wave is announced only when no time is left.
    const int whole = static_cast<int>(std::ceil(seconds));
    if (whole <= 0) {
        out.assign("Wave coming!");
        return;
    }
    char line[48];
    const int length = std::snprintf(line, sizeof line, "Next wave in %d s", whole);
    // snprintf returns the length it wanted, or a negative value on error, so it is clamped to the
    // 47 characters the buffer can hold.
    out.assign(line, static_cast<std::size_t>(std::clamp(length, 0, static_cast<int>(sizeof line) - 1)));
}

void FightOverlay::ShowKeep() {
    Slider* bar = keepBar.Get();
    if (bar == nullptr) return;
    const PlayerBase* keep = playerBase.Get();
    const bool stands = keep != nullptr && (vaultManager == nullptr || vaultManager->IsPlayerBaseAlive());
    bar->minValue = 0.0f;
    bar->maxValue = 1.0f;
    // A keep with no base health shows an empty bar instead of dividing by zero.
    bar->value = stands && keep->BaseHp() > 0.0f ? keep->CurrentHp() / keep->BaseHp() : 0.0f;
}

void FightOverlay::ShowWaves() {
    Text* text = waveText.Get();
    if (text == nullptr) return;
    // Negative means no wave is due; the first camp with a wait of 0 or more replaces it, then
    // only shorter waits do.
    double soonest = -1.0;
    for (const Ref<EnemyBase>& camp : camps_) {
        if (!camp || !camp->IsActiveAndEnabled()) continue;
        const double wait = camp->SecondsToNextWave();
        if (wait >= 0.0 && (soonest < 0.0 || wait < soonest)) soonest = wait;
    }
    // The line changes once a second, not every frame.
    const int shown = soonest < 0.0 ? -1 : static_cast<int>(std::ceil(soonest));
    // shownSeconds_ starts at -2, which no result here equals, so the first frame writes the line
    // even when there is no wave (-1).
    if (shown == shownSeconds_) return;
    shownSeconds_ = shown;
    WriteWaveLine(soonest, text->text);  // in place: the line keeps its memory from second to second
}

void FightOverlay::ShowPointer() {
    GameObject* shown = pointer.Get();
    if (shown == nullptr) return;
    const PlayerBase* keep = playerBase.Get();
    if (keep == nullptr || (vaultManager != nullptr && !vaultManager->IsPlayerBaseAlive())) {
        shown->SetActive(false);
        return;
    }
    const auto coming = threats_.Scan(keep->transform().Position(), pointerRadius, enemyMask);
    const WalkableEnemy* nearest = nullptr;
    float best = std::numeric_limits<float>::max();
    for (const WalkableEnemy* enemy : coming) {
        const float left = enemy->RemainingDistance();
        // A negative distance rules an enemy out as the target, though it still counts in the
        // number shown. On a tie the later one wins.
        if (left >= 0.0f && left <= best) {
            best = left;
            nearest = enemy;
        }
    }
    shown->SetActive(nearest != nullptr);
    if (nearest == nullptr) return;
    shown->transform().SetPosition(nearest->transform().Position() + Vec3{0.0f, 1.0f, 0.0f});
    if (Text* count = pointerCount.Get()) count->text = std::to_string(coming.size());
}

}  // namespace sf
