// The content that ships with the game, checked with the game's own types.
#include "app/game_types.h"
#include "content/content_check.h"
#include "content/content_loader.h"
#include "engine/current_world.h"
#include "engine/world.h"
#include "platform/scene.h"
#include "runtime/runtime.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

namespace sf {
namespace {

// The path is fixed when the tests are compiled, and the tests only read from it; the one that
// needs broken files works on a copy.
const std::filesystem::path kBundled = STACKFORT_CONTENT_DIR;

// The world and the layer names outlive a single test, so both are reset before and after each
// one. Otherwise scenes or layers left by one test could satisfy the checks of the next.
class BundledContentTest : public ::testing::Test {
protected:
    void SetUp() override {
        detail::CurrentWorld().Reset();
        Layers::Reset();
        RegisterGameTypes(types);
    }
    void TearDown() override {
        detail::CurrentWorld().Reset();
        Layers::Reset();
    }
    TypeRegistry types;
    Runtime runtime;  // last, so it ends first, while what it points at still exists
};

TEST_F(BundledContentTest, PassesTheCheck) {
    std::ostringstream out, err;
    EXPECT_EQ(RunContentCheck(sf::detail::CurrentWorld(), kBundled, types, out, err), 0) << err.str();
    EXPECT_EQ(err.str(), "");
    EXPECT_NE(out.str().find("is sound"), std::string::npos) << out.str();
}

TEST_F(BundledContentTest, EverySceneLoadsAndTheEnemyLayerIsNamed) {
    const LoadedContent content = LoadContentFolder(sf::detail::CurrentWorld(), kBundled, types);
    ASSERT_TRUE(content.Ok());
    // An empty list would let the loop below pass without loading a single scene.
    EXPECT_FALSE(content.scenes.empty());
    for (const std::string& scene : content.scenes)
        EXPECT_TRUE(detail::CurrentWorld().LoadSceneNow(scene)) << scene;
    EXPECT_TRUE(Layers::IndexOf("Enemy").has_value());  // splash damage asks for it by name
}

TEST_F(BundledContentTest, TheCheckReportsEveryFaultAddedToACopy) {
    namespace fs = std::filesystem;
    // The process id keeps test processes that run at once out of each other's folder. Leftovers
    // must be removed first, because a recursive copy without an overwrite option fails on a file
    // that already exists.
    const fs::path copy = fs::temp_directory_path() / ("stackfort-content-" + std::to_string(::getpid()));
    fs::remove_all(copy);
    fs::copy(kBundled, copy, fs::copy_options::recursive);
    // Each stream is a temporary that closes when its statement ends, so the text is written out
    // before the check reads the folder.
    std::ofstream(copy / "assets" / "zz_broken.json") << R"({"assets": [
        {"type": "DropInfo", "name": "Broken Gold", "Nmae": "Gold"},
        {"type": "DropInfoo", "name": "Broken Silver"}]})";
    std::ofstream(copy / "scenes" / "zz_broken.json") << R"({"scene": "Broken Scene", "objects": [
        {"name": "Loader", "components": [{"type": "InitSceneController", "levelManager": "No Such Loader"}]}]})";

    std::ostringstream out, err;
    // The result is 1 although three faults were added: it is a status, and the count stands in
    // the printed text.
    EXPECT_EQ(RunContentCheck(sf::detail::CurrentWorld(), copy, types, out, err), 1);
    // The exact text also fixes the order. Broken Silver's unknown type comes before Broken Gold's
    // unknown field, though Gold stands first in the file.
    EXPECT_EQ(
        err.str(),
        "assets/zz_broken.json: Broken Silver: type: unknown asset type \"DropInfoo\" (did you mean "
        "\"DropInfo\"?)\n"
        "assets/zz_broken.json: Broken Gold: DropInfo.Nmae: DropInfo has no field \"Nmae\" (did you mean "
        "\"Name\"?)\n"
        "scenes/zz_broken.json: Loader: InitSceneController.levelManager: there is no shared asset named "
        "\"No Such Loader\"\n");
    EXPECT_NE(out.str().find("3 problems"), std::string::npos) << out.str();
    EXPECT_FALSE(detail::CurrentWorld().HasScene("Broken Scene"));  // the check leaves nothing loaded
    fs::remove_all(copy);
}

TEST_F(BundledContentTest, AFolderWithoutAProjectIsNoContent) {
    std::ostringstream out, err;
    EXPECT_EQ(RunContentCheck(sf::detail::CurrentWorld(), kBundled / "scenes", types, out, err), 1);
    EXPECT_NE(err.str().find("project.json: missing"), std::string::npos) << err.str();
}

}  // namespace
}  // namespace sf
