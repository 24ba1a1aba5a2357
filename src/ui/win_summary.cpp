/*
 * Builds the win panel's rows once, then animates them. Start takes a snapshot of the rows and the
 * earned stars, so later changes in the level do not show. Tick advances one clock, age_, which
 * drives both the counting numbers through Fill and, after them, the stars through PopStar.
 */
#include "ui/win_summary.h"

#include "combat/build_tower.h"
#include "combat/player_base.h"
#include "core/game_vault_manager.h"
#include "core/progression.h"
#include "platform/scene.h"
#include "platform/services.h"
#include "platform/tween.h"
#include "platform/ui_widgets.h"
#include "player/player_move_controller.h"

#include <algorithm>
#include <cmath>

namespace sf {

std::vector<WinSummary::Row> WinSummary::Rows() const {
    using F = Row::Format;
    std::vector<Row> rows;
    // The cast gives null for a null pointer or another type, and the time and item rows then read
    // 0.
    const auto* player =
        dynamic_cast<const PlayerMoveController*>(vaultManager ? vaultManager->Player.Get() : nullptr);
    rows.push_back({"Time", player ? static_cast<int>(player->LevelTime()) : 0, F::Clock});
    rows.push_back({"Enemies defeated", vaultManager ? vaultManager->EnemiesDefeated() : 0, F::Count});
    const auto towers = FindObjectsOfType<BuildTower>();
    rows.push_back({"Towers standing",
                    static_cast<int>(std::count_if(towers.begin(), towers.end(),
                                                   [](const BuildTower* t) { return t->IsPreComplete(); })),
                    F::Count});
    rows.push_back({"Items gathered", player ? player->ItemsGathered() : 0, F::Count});
    // Base health above zero also guards the division below: 45 of 60 shows as 75%.
    if (const PlayerBase* keep = FindObjectOfType<PlayerBase>(); keep != nullptr && keep->BaseHp() > 0.0f)
        rows.push_back(
            {"Keep", static_cast<int>(std::lround(100.0f * keep->CurrentHp() / keep->BaseHp())), F::Percent});
    // What the win carries to the next levels: the coins it paid count up last (its stars pop in after).
    if (const Progression* progression = vaultManager ? vaultManager->progression : nullptr)
        rows.push_back({"Coins", progression->LastWin().coins, F::Coins});
    return rows;
}

int WinSummary::EarnedStars() const {
    const Progression* progression = vaultManager ? vaultManager->progression : nullptr;
    // Capped at the number of star images, so Tick never indexes past the end of `stars`.
    return progression ? std::min(progression->LastWin().stars, static_cast<int>(stars.size())) : 0;
}

std::string WinSummary::Show(int value, Row::Format format) {
    switch (format) {
        case Row::Format::Clock: {
            // 67 splits into 1 minute and 7 seconds; the added zero makes it "1:07" and not "1:7".
            const int seconds = value % 60;
            return std::to_string(value / 60) + (seconds < 10 ? ":0" : ":") + std::to_string(seconds);
        }
        case Row::Format::Percent: return std::to_string(value) + "%";
        case Row::Format::Coins: {
            std::string text = "+";
            text += std::to_string(value);
            return text;
        }
        case Row::Format::Count: break;
    }
    return std::to_string(value);
}

void WinSummary::Start() {
    rows_ = Rows();
    age_ = 0.0f;
    starsEarned_ = EarnedStars();
    starsShown_ = 0;
    for (const Ref<Image>& star : stars) {
        if (!star) continue;
        star->color = missedColor;
        star->transform().SetLocalScale(Vec3{1.0f});
    }
    // Writes the labels with zero values at once, so the authored text is replaced before the
    // first Tick.
    Fill(0.0f);
}

void WinSummary::Tick(float deltaSeconds) {
    // Both parts must be finished. The frame that passes countUpSeconds still runs Fill with the
    // fraction held at 1, so the final values are written before this stops the work.
    if (age_ >= countUpSeconds && starsShown_ >= starsEarned_) return;
    age_ += deltaSeconds;
    Fill(countUpSeconds > 0.0f ? std::min(1.0f, age_ / countUpSeconds) : 1.0f);
    // One star at a time once the numbers stand, so each is seen and felt on its own.
    while (starsShown_ < starsEarned_ &&
           age_ >= countUpSeconds + starInterval * static_cast<float>(starsShown_)) {
        // With the default times the stars come at 1.0, 1.35 and 1.7 seconds, and a long frame
        // pops all that are due. An unset image still uses up its turn, so the ones after it are
        // not held back.
        if (const Ref<Image>& star = stars[static_cast<std::size_t>(starsShown_)]) PopStar(*star);
        ++starsShown_;
    }
}

void WinSummary::PopStar(Image& star) {
    star.color = earnedColor;
    Transform& grow = star.transform();
    // A tween still running on this transform would fight the new one over the scale.
    Tween::KillTweens(grow);
    grow.SetLocalScale(Vec3{0.0f});
    Tween::Scale(grow, 1.0f, starPopSeconds).SetEase(Ease::OutBack);
    Services::Haptic().Pop();
}

void WinSummary::Fill(float fraction) {
    // Every frame of the count-up: the lines are written into the texts themselves, which keep their memory.
    std::string scratch;
    // When both refs name the same text, the labels go to scratch, or the values would be mixed
    // into them. Lines for an unset text end up there too and are dropped.
    std::string& labelLines = labels && labels.Get() != values.Get() ? labels->text : scratch;
    std::string& valueLines = values ? values->text : scratch;
    labelLines.clear();
    valueLines.clear();
    bool first = true;
    for (const Row& row : rows_) {
        if (!first) {
            labelLines += '\n';
            valueLines += '\n';
        }
        first = false;
        labelLines += row.label;
        // Rounded to the nearest whole: 7 at half way is 3.5 and shows as 4.
        valueLines +=
            Show(static_cast<int>(std::lround(static_cast<float>(row.value) * fraction)), row.format);
    }
}

}  // namespace sf
