#pragma once
#include <cstdint>

namespace sf::Clock {

/// Seconds since the app started. The same in every scene: a scene load never resets it.
double Now();
/// Seconds the current frame advances the clock by.
float DeltaTime();
/// The fixed physics step in seconds.
float FixedDeltaTime();
/// Frames completed since the app started.
uint64_t FrameCount();

}  // namespace sf::Clock
