// --stats on the game executable: a headless fight of Level 3 prints the per-section table at exit.
#include "game_process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <string>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

struct Row {
    double median = 0.0, p99 = 0.0, max = 0.0, mean = 0.0;
    double allocations = -1.0;  // -1: not counted
};

class GameStatsTest : public ::testing::Test {
protected:
    void SetUp() override {
        dataDir = fs::temp_directory_path() / ("stackfort-stats-" + std::to_string(::getpid()));
        fs::remove_all(dataDir);
    }
    void TearDown() override { fs::remove_all(dataDir); }
    sf::test::GameRun Run(const std::string& arguments) const {
        return sf::test::RunShell(std::string(STACKFORT_GAME) + " " + arguments + " --data-dir '" +
                                  dataDir.string() + "'");
    }
    fs::path dataDir;
};

const char* const kSections[] = {"start hooks", "physics", "navigation",   "game ticks",  "routines",
                                 "tweens",      "camera",  "render build", "render draw", "destruction",
                                 "scene load",  "other",   "frame"};

TEST_F(GameStatsTest, AHeadlessFightPrintsEverySectionAndTheSectionsMakeUpTheFrame) {
    ASSERT_EQ(Run("save set last_level 3").status, 0);
    const sf::test::GameRun run = Run("--headless --autoplay --until seconds:20 --stats");
    ASSERT_EQ(run.status, 0) << run.out;

    std::smatch heading;
    ASSERT_TRUE(std::regex_search(
        run.out, heading,
        std::regex(
            R"(frame stats over (\d+) frames, ms per frame.*\n(\d+) frames of levels' first second left out)")))
        << run.out;
    // The level's load frame and its first second (60 frames) are left out of the figures.
    EXPECT_EQ(std::stoi(heading[2]), 61) << run.out;
    EXPECT_NEAR(std::stod(heading[1]) + std::stod(heading[2]), 20 * 60, 2);

    std::map<std::string, Row> rows;
    const std::regex row(
        R"((?:^|\n)([a-z ]+?) +([0-9.]+) +([0-9.]+) +([0-9.]+) +([0-9.]+) +([0-9.]+|-)(?=\n))");
    for (auto it = std::sregex_iterator(run.out.begin(), run.out.end(), row); it != std::sregex_iterator();
         ++it) {
        const std::smatch& m = *it;
        rows[m[1]] = {std::stod(m[2]), std::stod(m[3]), std::stod(m[4]), std::stod(m[5]),
                      m[6] == "-" ? -1.0 : std::stod(m[6])};
    }
    for (const char* name : kSections)
        EXPECT_EQ(rows.count(name), 1u) << "no row for " << name << "\n" << run.out;
    ASSERT_EQ(rows.size(), std::size(kSections)) << run.out;

    double meanSum = 0.0, allocationSum = 0.0;
    for (const auto& [name, r] : rows) {
        EXPECT_LE(r.median, r.p99) << name;
        // The quantiles are bucket middles, about 1% off; the maximum is exact.
        EXPECT_LE(r.p99, r.max * 1.02 + 1e-4) << name;
        if (name == "frame") continue;
        meanSum += r.mean;
        allocationSum += r.allocations;
    }
    const Row& frame = rows["frame"];
    // A fight moves bodies, walks enemies along the mesh, ticks them and draws them.
    for (const char* busy : {"physics", "navigation", "game ticks", "render build"})
        EXPECT_GT(rows[busy].mean, 0.0) << busy << "\n" << run.out;
    // The printed means are rounded to 0.1 us each.
    EXPECT_NEAR(meanSum, frame.mean, 1e-4 * static_cast<double>(std::size(kSections)));
    // What no section claims is a sliver: a part of the frame left out of every section would show here.
    EXPECT_LT(rows["other"].mean, 0.1 * frame.mean) << run.out;

    if (frame.allocations < 0.0) {
        EXPECT_NE(run.out.find("allocations not counted: a sanitizer build"), std::string::npos) << run.out;
    } else {
        EXPECT_GT(frame.allocations, 0.0) << "shots, hit effects and drops are made as the fight goes on";
        EXPECT_NEAR(allocationSum, frame.allocations, 0.005 * static_cast<double>(std::size(kSections)));
    }
}

TEST_F(GameStatsTest, WithoutTheOptionNoTableIsPrinted) {
    const sf::test::GameRun run = Run("--headless --frames 5");
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.out.find("frame stats"), std::string::npos) << run.out;
}

}  // namespace
