/*
 * Keeps a doubly linked list whose links live inside the bullets, so adding or removing a shot
 * allocates nothing and needs no search. Each link also names its list, which lets Remove work
 * from the shot alone. A linked shot must be removed, or its list cleared, before either goes
 * away.
 */
#include "combat/shot_list.h"

#include "combat/bullet.h"

namespace sf {

void ShotList::Add(Bullet& shot) {
    // Unlinking first keeps a shot in one list at most; adding A again to A, B gives B, A.
    Remove(shot);
    Link& link = shot.shotLink_;
    link.list_ = this;
    link.previous_ = last_;
    if (last_ != nullptr)
        last_->shotLink_.next_ = &shot;
    else
        first_ = &shot;
    last_ = &shot;
}

void ShotList::Remove(Bullet& shot) {
    Link& link = shot.shotLink_;
    ShotList* list = link.list_;
    if (list == nullptr) return;
    if (link.previous_ != nullptr)
        link.previous_->shotLink_.next_ = link.next_;
    else
        list->first_ = link.next_;
    if (link.next_ != nullptr)
        link.next_->shotLink_.previous_ = link.previous_;
    else
        list->last_ = link.previous_;
    link.list_ = nullptr;
    link.previous_ = nullptr;
    link.next_ = nullptr;
}

void ShotList::RaiseTargetDead(Enemy& enemy) const {
    for (Bullet* shot = first_; shot != nullptr;) {
        Bullet* next = shot->shotLink_.next_;  // read first: a shot that hears the death may unlink itself
        shot->OnTargetDead(enemy);
        shot = next;
    }
}

void ShotList::Clear() {
    for (Bullet* shot = first_; shot != nullptr;) {
        // The successor is read before the link is reset, or the walk would end at the first shot.
        Link& link = shot->shotLink_;
        shot = link.next_;
        link.list_ = nullptr;
        link.previous_ = nullptr;
        link.next_ = nullptr;
    }
    first_ = nullptr;
    last_ = nullptr;
}

std::size_t ShotList::Count() const {
    std::size_t count = 0;
    for (const Bullet* shot = first_; shot != nullptr; shot = shot->shotLink_.next_) ++count;
    return count;
}

}  // namespace sf
