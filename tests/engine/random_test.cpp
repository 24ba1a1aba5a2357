/*
 * Seeds the shared random source and draws long runs from it, checking repeatability, value ranges
 * and even spread.
 */
#include "platform/random.h"
#include "engine/world.h"

#include <gtest/gtest.h>

namespace sf {
namespace {

TEST(RandomTest, SameSeedSameSequenceAndValuesStayInTheirRanges) {
    World world;
    Random::Seed(42);
    std::vector<float> first;
    for (int i = 0; i < 100; ++i) first.push_back(Random::Value());
    Random::Seed(42);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(Random::Value(), first[static_cast<size_t>(i)]);

    double sum = 0.0;
    for (int i = 0; i < 20000; ++i) {
        const float v = Random::Value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        sum += static_cast<double>(v);
        ASSERT_LE(glm::length(Random::InsideUnitSphere()), 1.0f);
        ASSERT_NEAR(glm::length(Random::Rotation()), 1.0f, 1e-5f);
    }
    // The mean of 20000 even draws strays by about 0.002, so 0.01 leaves ample margin.
    EXPECT_NEAR(sum / 20000.0, 0.5, 0.01);
}

TEST(RandomTest, RotationsCoverAllDirectionsEvenly) {
    World world;
    Random::Seed(7);
    int up = 0;
    const int n = 20000;
    for (int i = 0; i < n; ++i) up += (Random::Rotation() * kForward).y > 0.0f ? 1 : 0;
    // A share of 20000 draws strays by about 0.0035, and the fixed seed makes the result
    // repeatable.
    EXPECT_NEAR(static_cast<double>(up) / n, 0.5, 0.02);
}

}  // namespace
}  // namespace sf
