#pragma once
// Counts the enemies killed in a run (by the player, towers or the headquarters), for the run summary.
// Enemies that vanish without a fight (a lost headquarters, a won level) do not count.
#include <cstdint>
#include <unordered_set>

namespace sf {

class Enemy;
class World;

class KillTally {
public:
    /// Counts in `world`, the one whose frames run.
    explicit KillTally(const World& world) : world_(world) {}

    /// Starts listening to every enemy it has not met yet; call once a frame, after the frame ran.
    void Watch();
    int Kills() const { return kills_; }

private:
    void OnDead(Enemy& enemy);

    const World& world_;
    std::unordered_set<uint64_t> watched_;  // object ids of the enemies listened to
    int kills_ = 0;
};

}  // namespace sf
