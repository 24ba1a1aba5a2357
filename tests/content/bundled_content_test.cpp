// The content that ships with the game, checked with the game's own types.
#include "app/game_types.h"
#include "content/content_check.h"
#include "content/content_loader.h"
#include "economy/resource.h"
#include "engine/world.h"
#include "platform/scene.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

namespace sf {
namespace {

const std::filesystem::path kBundled = STACKFORT_CONTENT_DIR;

class BundledContentTest : public ::testing::Test {
protected:
    void SetUp() override {
        World::Get().Reset();
        Layers::Reset();
        RegisterGameTypes(types);
    }
    void TearDown() override {
        World::Get().Reset();
        Layers::Reset();
    }
    TypeRegistry types;
};

TEST_F(BundledContentTest, PassesTheCheck) {
    std::ostringstream out, err;
    EXPECT_EQ(RunContentCheck(kBundled, types, out, err), 0) << err.str();
    EXPECT_EQ(err.str(), "");
    EXPECT_NE(out.str().find("is sound"), std::string::npos) << out.str();
}

TEST_F(BundledContentTest, ItsTestSceneBuildsItsResourceNodes) {
    const LoadedContent content = LoadContentFolder(kBundled, types);
    ASSERT_TRUE(content.Ok());
    ASSERT_TRUE(World::Get().LoadSceneNow("Level 1"));
    EXPECT_EQ(FindObjectsOfType<Resource>().size(), 3u);
    EXPECT_EQ(Layers::IndexOf("Enemy"), 9);
}

TEST_F(BundledContentTest, TheCheckReportsEveryFaultOfABrokenCopy) {
    namespace fs = std::filesystem;
    const fs::path copy = fs::temp_directory_path() / ("stackfort-content-" + std::to_string(::getpid()));
    fs::remove_all(copy);
    fs::copy(kBundled, copy, fs::copy_options::recursive);
    fs::remove(copy / "scenes" / "level_1.json");
    std::ofstream(copy / "assets" / "extra.json")
        << R"({"assets": [{"type": "DropInfo", "name": "Gold", "Nmae": "Gold"}]})";

    std::ostringstream out, err;
    EXPECT_EQ(RunContentCheck(copy, types, out, err), 1);
    EXPECT_EQ(
        err.str(),
        "assets/extra.json: Gold: DropInfo.Nmae: DropInfo has no field \"Nmae\" (did you mean \"Name\"?)\n"
        "assets/game.json: Level Loader: LoadLevelManager.totalLevels: there is no scene \"Level 1\" "
        "(totalLevels is 1)\n");
    EXPECT_NE(out.str().find("2 problems"), std::string::npos) << out.str();
    EXPECT_FALSE(World::Get().HasScene("Init"));  // the check leaves nothing loaded
    fs::remove_all(copy);
}

TEST_F(BundledContentTest, AFolderWithoutAProjectIsNoContent) {
    std::ostringstream out, err;
    EXPECT_EQ(RunContentCheck(kBundled / "scenes", types, out, err), 1);
    EXPECT_NE(err.str().find("project.json: missing"), std::string::npos) << err.str();
}

}  // namespace
}  // namespace sf
