#include "app/kill_tally.h"

#include "combat/enemy.h"
#include "platform/scene.h"

namespace sf {

void KillTally::Watch() {
    for (Enemy* enemy : FindObjectsOfType<Enemy>()) {
        const ObjectId id = enemy->objectId();
        if (watched_.insert(uint64_t{id.index} << 32 | id.generation).second)
            enemy->OnDead.AddListener<&KillTally::OnDead>(this);
    }
}

// A kill by damage has taken the hit points to zero; a vanishing enemy still has some.
void KillTally::OnDead(Enemy& enemy) {
    if (enemy.CurrentHp() <= 0.0f) ++kills_;
}

}  // namespace sf
