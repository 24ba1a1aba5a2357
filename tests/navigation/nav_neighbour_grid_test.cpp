#include "navigation/nav_neighbour_grid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace sf::test {
namespace {

// Every entry within the range of a point, found by looking at all of them.
std::vector<uint32_t> Within(const std::vector<NavNeighbourGrid::Entry>& entries, float x, float z,
                             float range) {
    std::vector<uint32_t> ids;
    for (const NavNeighbourGrid::Entry& e : entries) {
        if ((e.x - x) * (e.x - x) + (e.z - z) * (e.z - z) <= range * range) ids.push_back(e.id);
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

TEST(NavNeighbourGrid, AQueryVisitsEveryEntryWithinRangeOnceAcrossCellBordersAndOutsideTheBounds) {
    NavNeighbourGrid grid;
    grid.Init(-10.0f, -5.0f, 10.0f, 5.0f, 2.0f);
    std::vector<NavNeighbourGrid::Entry> entries;
    // A lattice that puts points on cell borders, and a few beyond the covered area on every side.
    for (int i = 0; i < 23; ++i) {
        for (int j = 0; j < 13; ++j) {
            entries.push_back({static_cast<uint32_t>(entries.size()), -11.0f + static_cast<float>(i), 0.0f,
                               -6.0f + static_cast<float>(j), 1.0f});
        }
    }
    grid.Reserve(static_cast<uint32_t>(entries.size()));
    for (int round = 0; round < 2; ++round) {  // a second sort starts from scratch
        grid.Clear();
        for (const NavNeighbourGrid::Entry& e : entries) grid.Add(e);
        grid.Finish();
        const float points[][2] = {{0.0f, 0.0f},   {-10.0f, -5.0f}, {10.0f, 5.0f}, {1.99f, 2.01f},
                                   {-12.0f, 7.0f}, {4.0f, -6.5f},   {9.5f, 0.5f}};
        for (const auto& p : points) {
            std::vector<uint32_t> found;
            grid.Query(p[0], p[1], 2.0f, [&](const NavNeighbourGrid::Entry& e) {
                if ((e.x - p[0]) * (e.x - p[0]) + (e.z - p[1]) * (e.z - p[1]) <= 4.0f) found.push_back(e.id);
            });
            std::sort(found.begin(), found.end());
            EXPECT_EQ(found, Within(entries, p[0], p[1], 2.0f)) << "at " << p[0] << ", " << p[1];
        }
        for (NavNeighbourGrid::Entry& e : entries) e.x = -e.x;  // moved for the second round
    }
}

}  // namespace
}  // namespace sf::test
