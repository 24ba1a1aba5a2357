#pragma once
// A fingerprint of what a run has made of the level, for telling whether a replay reproduced a run: equal
// hashes mean the same game time, level and scene, the same player (position, health, deaths, carried items),
// the same progress at every deposit point and tower, the same enemies where they were with their health, and
// the same headquarters health. Bits are hashed exactly; nothing is rounded.
#include <cstdint>
#include <string>

namespace sf {

std::uint64_t StateHash();
/// `hash` as 16 hexadecimal digits.
std::string StateHashDigits(std::uint64_t hash);
/// "state hash " and its digits.
std::string StateHashLine(std::uint64_t hash);

}  // namespace sf
