#pragma once
// The values the kill test's writer stores: each one tells which write it came from and whether it is whole.
#include <cstdint>
#include <optional>
#include <string>

namespace sf::storm {

constexpr int kSlots = 16;  // 0..7 strings, 8..11 ints, 12..15 floats
enum class Kind { String, Int, Float };

inline int SlotOf(uint32_t sequence) { return static_cast<int>(sequence % kSlots); }
inline Kind KindOf(int slot) { return slot < 8 ? Kind::String : slot < 12 ? Kind::Int : Kind::Float; }
inline std::string KeyOf(int slot) { return "storm_" + std::to_string(slot); }

inline uint32_t Checksum(const std::string& text) {
    uint32_t hash = 2166136261u;  // FNV-1a
    for (const char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    return hash;
}

/// "<sequence>:<payload of 0..3000 bytes>:<checksum>", so values span one page or several.
inline std::string StringValue(uint32_t sequence) {
    const std::string body = std::to_string(sequence) + ":" +
                             std::string((sequence * 37u) % 3000u, static_cast<char>('a' + sequence % 26));
    return body + ":" + std::to_string(Checksum(body));
}

/// The sequence a stored string came from, or none when it is not whole.
inline std::optional<uint32_t> DecodeString(const std::string& value) {
    const auto last = value.rfind(':');
    if (last == std::string::npos) return std::nullopt;
    const std::string body = value.substr(0, last);
    if (std::to_string(Checksum(body)) != value.substr(last + 1)) return std::nullopt;
    return static_cast<uint32_t>(std::stoul(body.substr(0, body.find(':'))));
}

}  // namespace sf::storm
