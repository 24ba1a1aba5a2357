#include "app/kill_tally.h"

#include "combat/enemy.h"

namespace sf {

KillTally::KillTally() {
    for (Enemy* enemy : Enemy::Started()) Listen(*enemy);
    Enemy::OnStarted.AddListener<&KillTally::Listen>(this);
}

KillTally::~KillTally() {
    Enemy::OnStarted.RemoveListener<&KillTally::Listen>(this);
    for (Enemy* enemy : Enemy::Started()) enemy->OnDead.RemoveListener<&KillTally::OnDead>(this);
}

void KillTally::Listen(Enemy& enemy) { enemy.OnDead.AddListener<&KillTally::OnDead>(this); }

// A kill by damage has taken the hit points to zero; a vanishing enemy still has some.
void KillTally::OnDead(Enemy& enemy) {
    if (enemy.CurrentHp() <= 0.0f) ++kills_;
}

}  // namespace sf
