#pragma once
#include "economy/take_drop.h"

namespace sf {

class PlayerBase;

/// The recovery point: a deposit point that is switched on only while the headquarters is lost; filling it
/// rebuilds the headquarters. Authored with isLockedOnLosePlayerBase off.
class RecoveryPlayerBase : public TakeDrop {
public:
    static constexpr auto Fields() {
        return sf::Fields(TakeDrop::Fields(), Field{"playerBase", &RecoveryPlayerBase::playerBase});
    }

    /// Empties what was delivered, so the point asks for its full cost again (the headquarters was lost).
    void Prepare();

    /// A point that starts while the headquarters is lost asks for its items, even when the bought list
    /// says it was filled once before (it rebuilt an earlier loss).
    void Start() override;
    void OnDisable() override;

protected:
    void AfterTakenDrops(bool isInit) override;

private:
    Ref<PlayerBase> playerBase;
};

}  // namespace sf
