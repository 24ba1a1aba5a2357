/*
 * Writes a battle scene as JSON text in memory and steers its player. LivingBattleSource puts the
 * shared objects first, then has AppendLane add the keep, towers and camps of each lane. Objects
 * refer to one another by name, so a renamed object must be renamed wherever it is quoted.
 * LivingBattleStick depends on the time alone.
 */
#include "living_battle.h"

#include <charconv>
#include <cmath>

namespace sf::bench {
namespace {

constexpr float kLaneWidth = 40.0f;

// to_chars writes the shortest digits that read back as the same float, with a point in any
// locale, as JSON needs. It adds no terminator, hence the pointer pair.
std::string Num(float value) {
    char digits[32];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    return {digits, end};
}

std::string Num(int value) { return std::to_string(value); }

// Each object opens with its own comma, so a lane can only follow an object already in the list.
// The lane number keeps names and ids apart and ties each camp to its own keep.
void AppendLane(std::string& out, int lane) {
    const float x = kLaneWidth * (static_cast<float>(lane) + 0.5f);
    const std::string id = Num(lane);
    // The keep cannot fall while measured: a lost keep stops the waves.
    out += ",\n{\"template\": \"Headquarters\", \"name\": \"Keep " + id + "\", \"position\": [" + Num(x) +
           ", 0, -8], \"overrides\": {\".\": {\"PlayerBase\": {\"baseHp\": 1000000}}}}";
    // Four rows of ten before the keep, two on each side of the lane.
    constexpr float kRows[] = {-7.0f, -4.0f, 4.0f, 7.0f};
    // The remainder picks the row and the quotient the depth: tower 39 lands at x + 7, z = 27.
    for (int i = 0; i < 40; ++i)
        out += ",\n{\"template\": \"Crossbow Tower I\", \"name\": \"Tower " + id + "." + Num(i) +
               "\", \"position\": [" + Num(x + kRows[i % 4]) + ", 0, " +
               Num(3.0f * static_cast<float>(i / 4)) + "]}";
    // Serves as both the smallest and the largest count, with a step of 0, so waves keep one size.
    const std::string wave = Num(kLivingBattleWave);
    for (int camp = 0; camp < 2; ++camp)
        out += ",\n{\"template\": \"Goblin Camp\", \"name\": \"Camp " + id + "." + Num(camp) +
               "\", \"position\": [" + Num(x + (camp == 0 ? -8.0f : 8.0f)) +
               ", 0, 124], \"overrides\": {\".\": {\"EnemyBase\": {\"id\": \"camp-" + id + "-" + Num(camp) +
               "\", \"playerBase\": \"Keep " + id +
               "\", \"parts\": [{\"EnemyPrefab\": {\"template\": \"Grunt\"}, \"SpawnDelay\": 1, "
               "\"MinSpawnCount\": " +
               wave + ", \"SpawnCountStep\": 0, \"MaxSpawnCount\": " + wave +
               ", \"StepsToIncreaseSpawnCount\": 1, \"OpenLocationTrigger\": null}]}}}}";
}

}  // namespace

ContentSource LivingBattleSource(int lanes) {
    const float width = kLaneWidth * static_cast<float>(lanes);
    // The middle of lane 0, x = 20, however many lanes there are.
    const std::string start = Num(kLaneWidth / 2.0f);
    std::string text = std::string("{\"scene\": \"") + kLivingBattleScene + "\", \"objects\": [\n";
    text +=
        "{\"name\": \"Ground\", \"position\": [" + Num(width / 2.0f) + ", -0.5, 60], \"scale\": [" +
        Num(width) +
        ", 1, 140], \"components\": [{\"type\": \"MeshRenderer\", \"mesh\": \"Box\", \"color\": \"#e8eef3\"},"
        " {\"type\": \"BoxCollider\"}, {\"type\": \"NavMeshWalkableBox\"}]},\n"
        "{\"name\": \"Navigation\", \"components\": [{\"type\": \"NavMeshSurface\", \"agentRadius\": 0.5,"
        " \"cellSize\": 0.3}]},\n"
        "{\"template\": \"Camera Rig\", \"name\": \"Main Camera\", \"position\": [" +
        start +
        ", 16, -20], \"overrides\": {\".\": {\"VirtualCamera\": {\"follow\": \"Player\", \"offset\": [0, 18, "
        "-11.5],"
        " \"lookOffset\": [0, 0.5, 3.5]}}}},\n"
        "{\"template\": \"Player\", \"name\": \"Player\", \"position\": [" +
        start +
        ", 0, -2], \"overrides\": {\".\": {\"PlayerMoveController\": {\"storeCanvasContainer\": \"UI/Store "
        "Panel\"}}}},\n"
        "{\"template\": \"Level Screen\", \"name\": \"UI\"}";
    for (int lane = 0; lane < lanes; ++lane) AppendLane(text, lane);
    text += "\n]}\n";
    return {"scenes/living_battle.json", std::move(text)};
}

Vec2 LivingBattleStick(double seconds) {
    // Opposite legs last equally long with opposite sticks, so the input cancels out over a round.
    // At 30 s the phase is 6, which is the start of the way back down.
    const double phase = std::fmod(seconds, 12.0);
    if (phase < 5.5) return {0.0f, 1.0f};
    if (phase < 6.0) return {0.6f, 0.0f};
    if (phase < 11.5) return {0.0f, -1.0f};
    return {-0.6f, 0.0f};
}

}  // namespace sf::bench
