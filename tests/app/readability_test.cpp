// The text size and the colour-safe palette as the running game applies them to a bundled level's overlay:
// chosen in the settings, kept over a restart, and seen in the frame the renderer is given.
#include "app/game_loop.h"
#include "bundled_content_test.h"
#include "combat/player_base.h"
#include "platform/camera.h"
#include "platform/display.h"
#include "platform/haptics.h"
#include "platform/scene.h"
#include "platform/ui_widgets.h"
#include "render/camera_system.h"
#include "render/frame_builder.h"
#include "ui/level_ui_controller.h"

#include <optional>
#include <string>
#include <vector>

namespace sf {
namespace {

class NoResources : public FrameResources {
    SpriteId SpriteFor(const Sprite&) override { return {}; }
    ScreenEffectId EffectFor(const ScreenMaterial&) override { return {}; }
};

class ReadabilityTest : public BundledContentTest {
protected:
    void SetUp() override {
        BundledContentTest::SetUp();
        runtime.world().AddSubsystem(cameras);
        ASSERT_TRUE(runtime.world().LoadSceneNow("Level 3"));
        runtime.world().RunFrame(1.0f / 60.0f);
    }
    void TearDown() override {
        runtime.world().Reset();
        runtime.world().RemoveSubsystem(cameras);
        BundledContentTest::TearDown();
    }

    /// The drawn size in pixels of the first text item that reads `text` on a 540 x 960 screen.
    std::optional<float> DrawnSize(const std::string& text) {
        const UiDrawList& ui = *builder.Build(ScreenArea::Whole({540.0f, 960.0f}), resources).ui;
        for (const UiItem& item : ui.Items())
            if (item.kind == UiItem::Kind::Text && ui.TextOf(item) == text) return item.value;
        return std::nullopt;
    }
    /// The drawn size of every text item, in drawing order.
    std::vector<float> TextSizes() {
        const UiDrawList& ui = *builder.Build(ScreenArea::Whole({540.0f, 960.0f}), resources).ui;
        std::vector<float> sizes;
        for (const UiItem& item : ui.Items())
            if (item.kind == UiItem::Kind::Text) sizes.push_back(item.value);
        return sizes;
    }
    /// Whether a bar is drawn with the fill `fill`.
    bool BarDrawnIn(Color fill) {
        const UiDrawList& ui = *builder.Build(ScreenArea::Whole({540.0f, 960.0f}), resources).ui;
        for (const UiItem& item : ui.Items())
            if (item.kind == UiItem::Kind::Bar && item.color == fill) return true;
        return false;
    }

    RecordingHaptics device;
    CameraSystem cameras{runtime.world()};
    FrameBuilder builder{runtime.world()};
    NoResources resources;
};

TEST_F(ReadabilityTest, LargeTextSurvivesARestartAndScalesEveryOverlayText) {
    std::string title;
    for (const Text* text : FindObjectsOfType<Text>())
        if (text->gameObject().Name() == "Title") title = text->text;
    const std::optional<float> normalTitle = DrawnSize(title);
    ASSERT_TRUE(normalTitle.has_value()) << "the top band's title is drawn";
    {
        GameLoop loop(runtime.world(), cameras, nullptr, store, device);
        GameSettings large = loop.Settings();
        large.textSize = TextSize::Large;
        loop.ChangeSettings(large);
        EXPECT_FLOAT_EQ(*DrawnSize(title), *normalTitle * TextScaleOf(TextSize::Large));
    }
    EXPECT_EQ(store.GetString("settings_text_size"), "large");

    // A restart: a fresh world reads the default until the game's loop applies the saved settings.
    runtime.world().display().SetTextScale(1.0f);
    EXPECT_FLOAT_EQ(*DrawnSize(title), *normalTitle);
    GameLoop restarted(runtime.world(), cameras, nullptr, store, device);
    EXPECT_EQ(restarted.Settings().textSize, TextSize::Large);
    EXPECT_FLOAT_EQ(Display::TextScale(), TextScaleOf(TextSize::Large));
    // Every text of the frame, in the world (costs, counts) and on the screen, drawn 1.25 times as large.
    const std::vector<float> large = TextSizes();
    runtime.world().display().SetTextScale(1.0f);
    const std::vector<float> normal = TextSizes();
    ASSERT_EQ(large.size(), normal.size());
    for (std::size_t i = 0; i < large.size(); ++i)
        EXPECT_FLOAT_EQ(large[i], normal[i] * TextScaleOf(TextSize::Large)) << "text " << i;
    const std::size_t texts = large.size();
    EXPECT_GE(texts, 3u) << "the title, the keep's label and the hint at least";
}

// The win panel's account, a line a row in a box made for it, grows only as far as its box holds it, so it
// never runs into the button under it.
TEST_F(ReadabilityTest, LargeLinesOfSeveralStayInTheirBox) {
    auto* screen = FindObjectOfType<LevelUIController>();
    ASSERT_NE(screen, nullptr);
    screen->winContainer->SetActive(true);
    Text* labels = nullptr;
    for (Text* text : FindObjectsOfType<Text>())
        if (text->gameObject().Name() == "Labels") labels = text;
    ASSERT_NE(labels, nullptr);
    labels->text = "Time\nEnemies defeated\nTowers standing\nItems gathered\nCoins\nStars";
    runtime.world().display().SetTextScale(TextScaleOf(TextSize::Large));
    const ScreenArea screenArea = ScreenArea::Whole({540.0f, 960.0f});
    const std::optional<float> drawn = DrawnSize(labels->text);
    ASSERT_TRUE(drawn.has_value());
    const float box = labels->size.y * screenArea.Scale();
    EXPECT_LE(*drawn * 6.0f, box + 0.01f);
    EXPECT_GE(*drawn, labels->fontSize * screenArea.Scale() - 0.01f) << "never below the authored size";

    labels->text = "Time";
    EXPECT_FLOAT_EQ(*DrawnSize("Time"), labels->fontSize * screenArea.Scale() * TextScaleOf(TextSize::Large))
        << "one line grows in full";
}

TEST_F(ReadabilityTest, TheColourSafePaletteSwapsTheBarsAndTheLossTint) {
    GameLoop loop(runtime.world(), cameras, nullptr, store, device);
    const Slider* keepBar = nullptr;
    for (const Slider* bar : FindObjectsOfType<Slider>())
        if (bar->gameObject().Name() == "Keep") keepBar = bar;
    ASSERT_NE(keepBar, nullptr);
    ASSERT_GT(keepBar->safeFillColor.w, 0.0f) << "the keep's bar has a colour-safe fill";
    EXPECT_TRUE(BarDrawnIn(keepBar->fillColor));
    EXPECT_FALSE(BarDrawnIn(keepBar->safeFillColor));

    GameSettings safe = loop.Settings();
    safe.colourSafe = true;
    loop.ChangeSettings(safe);
    EXPECT_EQ(store.GetString("settings_colour_safe"), "on");
    EXPECT_TRUE(Display::ColourSafe());
    EXPECT_TRUE(BarDrawnIn(keepBar->safeFillColor));
    EXPECT_FALSE(BarDrawnIn(keepBar->fillColor));

    // The loss tint: the camera's image effect draws through the colour-safe shader while the keep is lost.
    auto* keep = FindObjectOfType<PlayerBase>();
    ASSERT_NE(keep, nullptr);
    keep->AddDamage(keep->BaseHp());
    ImageEffect* effect = FindObjectOfType<ImageEffect>();
    ASSERT_NE(effect, nullptr);
    const ScreenMaterial* material = effect->ChooseScreenMaterial();
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->shaderFile, "shaders/lost_base_safe.frag");
    safe.colourSafe = false;
    loop.ChangeSettings(safe);
    EXPECT_EQ(effect->ChooseScreenMaterial()->shaderFile, "shaders/lost_base.frag");
}

}  // namespace
}  // namespace sf
