#pragma once
#include <cstddef>

namespace sf {

class Bullet;
class Enemy;

/// The shots in flight at one enemy, linked through the shots themselves: a tower's lead target can draw
/// dozens of them, and a list of listeners per enemy would grow on the heap each time a new enemy takes
/// the lead. A copied list (or link) starts empty, so a copy of an enemy under fire has no shots at it.
class ShotList {
public:
    /// A shot's place in the list of the enemy it flies at.
    class Link {
    public:
        Link() = default;
        Link(const Link&) {}
        // NOLINTNEXTLINE(bugprone-unhandled-self-assignment): a link is never copied, not even onto itself
        Link& operator=(const Link&) { return *this; }

    private:
        friend class ShotList;
        ShotList* list_ = nullptr;
        Bullet* previous_ = nullptr;
        Bullet* next_ = nullptr;
    };

    ShotList() = default;
    ShotList(const ShotList&) {}
    // NOLINTNEXTLINE(bugprone-unhandled-self-assignment): as a link's
    ShotList& operator=(const ShotList&) { return *this; }

    /// Links `shot`, first unlinking it from whatever list held it.
    void Add(Bullet& shot);
    /// Unlinks `shot` from the list that holds it, if any.
    static void Remove(Bullet& shot);
    /// The enemy died: each shot hears it, in the order they were fired. The shots stay linked.
    void RaiseTargetDead(Enemy& enemy) const;
    /// The enemy is going away: every shot is unlinked, none is told.
    void Clear();
    std::size_t Count() const;

private:
    Bullet* first_ = nullptr;
    Bullet* last_ = nullptr;
};

}  // namespace sf
