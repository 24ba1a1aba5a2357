/*
 * Boils the running level down to one 64-bit number and prints it as fixed-width hexadecimal.
 * StateHash feeds an Fnv in a set order: clock, level and scene, then the player, the deposit
 * points, the enemies and the headquarters. That order is part of the result, so moving, adding or
 * dropping a value changes every hash, and hashes kept from before no longer compare. Objects
 * found by type are fed in the order the search returns them.
 */
#include "app/state_hash.h"

#include "combat/build_tower.h"
#include "combat/enemy.h"
#include "combat/player_base.h"
#include "core/save_data_manager.h"
#include "economy/take_drop.h"
#include "items/drop_info.h"
#include "platform/clock.h"
#include "platform/scene.h"
#include "player/player_move_controller.h"

#include <bit>
#include <cstdio>
#include <string_view>

namespace sf {
namespace {

/// 64-bit FNV-1a over the bytes it is given, each value preceded by nothing but its own fixed size, and each
/// text by its length, so neighbouring values cannot run into each other.
class Fnv {
public:
    void Bytes(const void* data, std::size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) hash_ = (hash_ ^ bytes[i]) * 1099511628211ull;
    }
    // Narrower integers are widened first, so each number adds eight bytes, in the machine's own
    // byte order.
    void Int(std::int64_t value) { Bytes(&value, sizeof value); }
    void Real(double value) { Int(std::bit_cast<std::int64_t>(value)); }
    // Hashes the bit pattern, so 0.0f and -0.0f differ although they compare equal.
    void Real(float value) { Int(std::bit_cast<std::int32_t>(value)); }
    // With the length first, "ab" then "c" feeds 2, ab, 1, c, while "a" then "bc" feeds 1, a, 2,
    // bc.
    void Text(std::string_view text) {
        Int(static_cast<std::int64_t>(text.size()));
        Bytes(text.data(), text.size());
    }
    void Point(Vec3 p) {
        Real(p.x);
        Real(p.y);
        Real(p.z);
    }
    std::uint64_t Value() const { return hash_; }

private:
    std::uint64_t hash_ = 14695981039346656037ull;
};

}  // namespace

std::uint64_t StateHash() {
    Fnv h;
    h.Real(Clock::Now());
    h.Int(SaveDataManager::LastLevel());
    h.Text(ActiveSceneName());
    // Without a player nothing is fed for one, and the hash goes on with the points.
    if (const auto* player = FindObjectOfType<PlayerMoveController>()) {
        h.Point(player->transform().Position());
        h.Real(player->CurrentHp());
        h.Int(player->DeathCount());
        player->Store().ForEach([&](const DropInfo* kind, int count) {
            h.Text(kind != nullptr ? kind->Name : std::string_view());
            h.Int(count);
        });
    }
    for (const TakeDrop* point : FindObjectsOfType<TakeDrop>()) {
        h.Text(point->Id());
        h.Int(point->IsPreComplete() ? 1 : 0);
        for (const DropCount& need : point->NeedDrops()) h.Int(point->NeedDropCount(need.Drop));
        if (const auto* tower = dynamic_cast<const BuildTower*>(point)) h.Int(tower->CurrentLevel());
    }
    for (const Enemy* enemy : FindObjectsOfType<Enemy>()) {
        h.Point(enemy->transform().Position());
        h.Real(enemy->CurrentHp());
    }
    if (const auto* base = FindObjectOfType<PlayerBase>()) h.Real(base->CurrentHp());
    return h.Value();
}

std::string StateHashDigits(std::uint64_t hash) {
    // Sixteen digits and the closing zero need 17 characters. Small values are padded: 0x1f gives
    // 000000000000001f.
    char digits[20];
    std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(hash));
    return digits;
}

std::string StateHashLine(std::uint64_t hash) { return "state hash " + StateHashDigits(hash); }

}  // namespace sf
