// The bundled level screen's title names the player's level, which keeps counting while the scenes repeat.
#include "bundled_content_test.h"
#include "core/load_level_manager.h"
#include "core/save_data_manager.h"
#include "platform/scene.h"
#include "platform/ui_widgets.h"

#include <string>

namespace sf {
namespace {

// Adds nothing to the base fixture; it only gives the case its own suite name.
class LevelScreenTest : public BundledContentTest {};

TEST_F(LevelScreenTest, TheTitleReadsThePlayersLevelNumberNotTheScenes) {
    const LoadLevelManager* levels = runtime.world().FindAsset<LoadLevelManager>("Levels");
    ASSERT_NE(levels, nullptr);
    // 7 and 100 replay Level 3 and Level 4, so a title taken from the scene would fail there.
    for (const int saved : {1, 2, 3, 7, 100}) {
        SCOPED_TRACE(saved);
        // Saved before the load, because the scene alone cannot tell 3 from 7.
        SaveDataManager::SetLastLevel(saved);
        ASSERT_TRUE(runtime.world().LoadSceneNow(LoadLevelManager::SceneName(levels->GetLevelToLoad(saved))));
        runtime.world().RunFrame(1.0f / 60.0f);
        // Stays null if no active text is called Title, and the assertion below then stops before
        // the dereference.
        const Text* title = nullptr;
        for (const Text* text : FindObjectsOfType<Text>())
            if (text->gameObject().Name() == "Title") title = text;
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->text, "Level " + std::to_string(saved));
    }
}

}  // namespace
}  // namespace sf
