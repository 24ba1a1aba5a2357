#pragma once
// Counts the enemies killed in a run (by the player, towers or the headquarters), for the run summary.
// Enemies that vanish without a fight (a lost headquarters, a won level) do not count.

namespace sf {

class Enemy;

class KillTally {
public:
    /// Listens to every enemy started already and to each one that starts while the tally lives.
    KillTally();
    ~KillTally();
    KillTally(const KillTally&) = delete;
    KillTally& operator=(const KillTally&) = delete;

    int Kills() const { return kills_; }

private:
    void Listen(Enemy& enemy);
    void OnDead(Enemy& enemy);

    int kills_ = 0;
};

}  // namespace sf
