#pragma once
#include "items/drop_count.h"
#include "items/drop_store.h"
#include "items/storable.h"
#include "platform/fields.h"
#include "platform/layers.h"

#include <array>
#include <string>
#include <vector>

namespace sf {

class Camera;
class Collider;
class GameVaultManager;
class Slider;
class StoreUIElement;

/// A deposit point: needs a number of items of a few kinds, shows what is still missing on a canvas that
/// grows when the player is near, counts every unit that arrives, and runs its completion step (virtual:
/// the kinds of point build a tower, unlock a location, open the portal or rebuild the headquarters) when
/// every need is met. Completion and partial progress survive a restart within the level: the saved record
/// counts what has arrived and what is on its way (see docs/storage.md, "Items in flight").
class TakeDrop : public Storable {
public:
    static constexpr auto Fields() {
        return sf::Fields(
            TutorialCallback::Fields(), Field{"id", &TakeDrop::id, FieldRule::Unique},
            Field{"needDrops", &TakeDrop::needDrops}, Field{"dropContainer", &TakeDrop::dropContainer},
            Field{"canvasTransform", &TakeDrop::canvasTransform},
            Field{"showOnNeedDrop", &TakeDrop::showOnNeedDrop}, Field{"dropPrefab", &TakeDrop::dropPrefab},
            Field{"isLockedOnLosePlayerBase", &TakeDrop::isLockedOnLosePlayerBase},
            Field{"vaultManager", &TakeDrop::vaultManager},
            Field{"showCanvasRadius", &TakeDrop::showCanvasRadius},
            Field{"playerMask", &TakeDrop::playerMask}, Field{"fillBar", &TakeDrop::fillBar});
    }

    const std::string& Id() const { return id; }
    const std::vector<DropCount>& NeedDrops() const { return needDrops; }
    /// False while the point is locked because the headquarters is lost.
    bool CanAddDrop() const;
    bool IsPreComplete() const override { return isFillDrop; }

    /// Units of `drop` still needed; negative when more than the need arrived.
    int NeedDropCount(const DropInfo* drop) const;
    /// Units of `drop` still needed that no hand-over is bringing either.
    int MissingDropCount(const DropInfo* drop) const { return NeedDropCount(drop) - onTheWay.Count(drop); }
    /// Writes the delivered drops of a point that still needs some (the hand-over calls it when it settles).
    void SaveDropProgress();
    /// The player has taken `sent` out of its store for this point: counted as on their way and saved at
    /// once, so the caller can make the two writes one change.
    void ExpectDrops(const DropStore& sent);
    void AddToStore(const DropInfo* drop) override;

    void Start() override;
    void Tick(float deltaSeconds) override;
    void OnPauseChange(bool paused) override;
    void OnTeardown() override;

protected:
    /// The completion step. Overrides run this base step first.
    virtual void AfterTakenDrops(bool isInit);

    /// The three steps of Start: a point in the bought list is filled and completed again (true); otherwise
    /// `RestoreProgress` counts its saved record towards the need in place; `FinishStart` shows the canvas.
    bool RestoreCompletion();
    void RestoreProgress();
    void FinishStart();
    /// Empties what was delivered for a new need (the next upgrade, a rebuild), whose completion settles
    /// anew.
    void BeginStage();
    /// False once the level is over (won or left): its progress was reset and must stay so.
    bool MaySave() const;
    /// `authored` as the level in play asks for it: a later pass of the cycle may want more of each kind
    /// (Progression::NeedCount). Build points keep their costs and do not call it.
    std::vector<DropCount> GrownNeeds(const std::vector<DropCount>& authored) const;

    void RefreshDropCanvas();
    void ClearDropContainer();
    void ChangeDropContainerState();

    std::string id;
    std::vector<DropCount> needDrops;
    Ref<GameObject> dropContainer;
    std::vector<Ref<GameObject>> showOnNeedDrop;
    DropStore currentDrop;

private:
    void CheckOpen(bool isInit);
    void OnLosePlayerBase(bool state);
    /// Replaces the point's record by what has arrived plus what is on its way.
    void WriteProgress() const;
    /// Replaces the point's record by `counted`; an empty one is removed.
    void WriteRecord(const DropStore& counted) const;

    Ref<GameObject> canvasTransform;
    Ref<StoreUIElement> dropPrefab;
    /// Shows what has arrived of all the point needs, while it wants items; optional.
    Ref<Slider> fillBar;
    bool isLockedOnLosePlayerBase = true;
    GameVaultManager* vaultManager = nullptr;
    float showCanvasRadius = 4.0f;
    LayerMask playerMask;

    Ref<Camera> camera;
    bool isFillCanvas = false;
    bool isCanvasShow = false;
    std::array<Collider*, 1> checkPlayer{};
    bool isFillDrop = false;
    /// Units sent here by hand-overs that have not arrived yet.
    DropStore onTheWay;
    /// The current need's completion has been counted in the ledger (docs/storage.md, "The item ledger").
    bool stageSettled_ = false;
};

}  // namespace sf
