#pragma once
#include "engine/world.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sf::test {

/// A fresh world per test, stepped by hand with a known frame delta.
class WorldTest : public ::testing::Test {
protected:
    // Teardown hooks run here, while the test's own fixture members still exist.
    void TearDown() override { world().Reset(); }

    World& world() { return world_; }
    void Frame(float dt = 1.0f / 60.0f) { world().RunFrame(dt); }
    void Frames(int n, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < n; ++i) Frame(dt);
    }

    World world_;
};

/// A shared journal components write their hook calls into, so tests can assert order across objects.
inline std::vector<std::string>& Journal() {
    static std::vector<std::string> journal;
    return journal;
}

}  // namespace sf::test
