#include "app/kill_tally.h"

#include "combat/enemy.h"
#include "engine/world.h"
#include "platform/scene.h"

namespace sf {
namespace {

uint64_t KeyOf(ObjectId id) { return uint64_t{id.index} << 32 | id.generation; }
ObjectId IdOf(uint64_t key) { return {static_cast<uint32_t>(key >> 32), static_cast<uint32_t>(key)}; }

}  // namespace

void KillTally::Watch() {
    const std::vector<Enemy*> enemies = FindObjectsOfType<Enemy>();
    for (Enemy* enemy : enemies)
        if (watched_.insert(KeyOf(enemy->objectId())).second)
            enemy->OnDead.AddListener<&KillTally::OnDead>(this);
    // Enemies that went with their scene never say so; forget them once they outnumber the living, so a long
    // session remembers about as many enemies as it has.
    if (watched_.size() > 2 * enemies.size() + 64) {
        std::erase_if(watched_, [&](uint64_t key) { return !world_.IsAlive(IdOf(key)); });
    }
}

// A kill by damage has taken the hit points to zero; a vanishing enemy still has some.
void KillTally::OnDead(Enemy& enemy) {
    if (enemy.CurrentHp() <= 0.0f) ++kills_;
}

}  // namespace sf
