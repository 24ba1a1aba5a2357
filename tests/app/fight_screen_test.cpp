// Level 3 with the player standing still until the goblins strike the keep, at every phone shape: the camera,
// the keep's bar in the top band, the edge pointer and the attack banner as the real frame builder lays them
// out.
#include "bundled_content_test.h"
#include "combat/build_tower.h"
#include "combat/player_base.h"
#include "items/drop_count.h"
#include "platform/camera.h"
#include "platform/clock.h"
#include "platform/scene.h"
#include "platform/ui_widgets.h"
#include "render/camera_system.h"
#include "render/frame_builder.h"
#include "ui/fight_overlay.h"
#include "ui/level_ui_controller.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace sf {
namespace {

// Answers requests for sprites and effects with empty ids. That is enough here, because the tests
// read the kinds, colours and rectangles of the laid-out items and draw nothing.
class NoResources : public FrameResources {
    SpriteId SpriteFor(const Sprite&) override { return {}; }
    ScreenEffectId EffectFor(const ScreenMaterial&) override { return {}; }
};

// Edges that just touch do not count: spans of 0 to 10 and 10 to 20 are apart.
bool Overlap(const Rect& a, const Rect& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

// Finds an item by kind and exact colour and returns the first match, or nothing. Callers take the
// colour from the live widget, so a recoloured level needs no change here, but another item of the
// same kind and colour listed earlier would be found instead.
std::optional<Rect> FindItem(const UiDrawList& ui, UiItem::Kind kind, Color color) {
    for (const UiItem& item : ui.Items())
        if (item.kind == kind && item.color == color) return item.rect;
    return std::nullopt;
}

// Looks at direct children and goes no deeper. The named child must carry a T, since the component
// is dereferenced unchecked; a missing child throws, which fails the test. The reference belongs
// to the loaded scene and must not be kept past the next load.
template <class T>
const T& ChildWidget(const GameObject& parent, std::string_view name) {
    for (const Transform* child : parent.transform().Children())
        if (child->gameObject().Name() == name) return *child->gameObject().GetComponent<T>();
    throw std::runtime_error("no " + std::string(name));
}

class FightScreenTest : public BundledContentOnCameraTest {
protected:
    // Counts game time, which the frames themselves move forward, and may run past the end by up
    // to one step.
    void Run(double seconds) {
        for (const double end = Clock::Now() + seconds; Clock::Now() < end;)
            runtime.world().RunFrame(1.0f / 60.0f);
    }

    // The runtime lives in a base class, so it already exists when the builder takes its world.
    FrameBuilder builder{runtime.world()};
    NoResources resources;
};

TEST_F(FightScreenTest, WhileTheKeepIsStruckItOrAPointerShowsWithItsBarAboveAndTheBannerOverNeither) {
    // Shapes of 9:16, a taller 6:13 and a wider 3:4.
    for (const Vec2 size : {Vec2{540.0f, 960.0f}, Vec2{540.0f, 1170.0f}, Vec2{720.0f, 960.0f}}) {
        SCOPED_TRACE(testing::Message() << size.x << "x" << size.y);
        // Set before the load, so the camera frames the level for this shape from the first frame.
        cameras.SetViewAspect(size.x / size.y);
        ASSERT_TRUE(runtime.world().LoadSceneNow("Level 3"));
        auto* keep = FindObjectOfType<PlayerBase>();
        auto* screen = FindObjectOfType<LevelUIController>();
        auto* overlay = FindObjectOfType<FightOverlay>();
        ASSERT_TRUE(keep && screen && overlay);
        // Copied as the key by which the banner is found among the drawn items.
        const Color banner = screen->savePlayerBaseObject->GetComponent<Image>()->color;
        const auto& keepBar = ChildWidget<Slider>(overlay->gameObject(), "Keep");
        const auto& wave = ChildWidget<Text>(overlay->gameObject(), "Wave");

        // Allows 240 seconds of game time for the goblins to arrive, checked every tenth of a
        // second.
        const double start = Clock::Now();
        while (!keep->IsAttack() && Clock::Now() - start < 240.0) Run(0.1);
        ASSERT_TRUE(keep->IsAttack()) << "the goblins reach the keep of a player who stands still";
        EXPECT_LT(keepBar.value, 1.0f);
        EXPECT_FLOAT_EQ(keepBar.value, keep->CurrentHp() / keep->BaseHp());
        EXPECT_TRUE(wave.text.starts_with("Next wave in ") || wave.text == "Wave coming!") << wave.text;

        int looked = 0;
        // Twelve looks, half a second apart, follow the fight for six seconds while the camera and
        // the pointer move.
        for (int sample = 0; sample < 12; ++sample) {
            Run(0.5);
            // Between blows the keep may not count as under attack, and then nothing has to be
            // shown. The count of looks keeps the test from passing with every sample skipped.
            if (!keep->IsAttack()) continue;
            ++looked;
            const UiDrawList& ui = *builder.Build(size, resources).ui;
            // Aims two units above the keep's base. A point that cannot be projected gives no
            // value and counts as not showing.
            const auto keepAt =
                Camera::Main()->WorldToScreen(keep->transform().Position() + Vec3{0.0f, 2.0f, 0.0f}, size);
            const bool keepShows = keepAt && keepAt->x >= 0.0f && keepAt->x <= size.x && keepAt->y >= 0.0f &&
                                   keepAt->y <= size.y;
            std::optional<Rect> pointer;
            for (const UiItem& item : ui.Items())
                if (item.kind == UiItem::Kind::Arrow) pointer = item.rect;
            ASSERT_TRUE(keepShows || pointer) << "sample " << sample;

            const std::optional<Rect> bar = FindItem(ui, UiItem::Kind::Bar, keepBar.fillColor);
            const std::optional<Rect> shownBanner = FindItem(ui, UiItem::Kind::Image, banner);
            ASSERT_TRUE(bar && shownBanner);
            // Screen y grows downwards, so on a height of 960 the bar must end above 144.
            EXPECT_LT(bar->max.y, size.y * 0.15f) << "the keep's bar sits in the top band";
            EXPECT_FALSE(Overlap(*shownBanner, *bar));
            if (keepShows) {
                // A square around the keep reaching a tenth of the width each way: 54 to either
                // side on a width of 540.
                const Rect around{*keepAt - Vec2{size.x * 0.1f}, *keepAt + Vec2{size.x * 0.1f}};
                EXPECT_FALSE(Overlap(*shownBanner, around))
                    << "the banner covers the keep, sample " << sample;
            }
            if (pointer) {
                EXPECT_FALSE(Overlap(*shownBanner, *pointer)) << "sample " << sample;
            }
        }
        EXPECT_GT(looked, 0);
    }
}

TEST_F(FightScreenTest, TheHintLineFollowsTheKeepsLossAndRecovery) {
    ASSERT_TRUE(runtime.world().LoadSceneNow("Level 3"));
    Run(0.5);
    auto* keep = FindObjectOfType<PlayerBase>();
    auto* overlay = FindObjectOfType<FightOverlay>();
    ASSERT_TRUE(keep && overlay);
    const auto& hint = ChildWidget<Text>(overlay->gameObject(), "Hint");
    // A copy, because hint refers to the live widget and its text changes below.
    const std::string authored = hint.text;
    ASSERT_FALSE(authored.empty());

    // The first loss of a save shows the one-time hint of the ruins (level_hints_test); every loss after it
    // the keep's own line.
    for (const char* lost : {"Keep lost! Rebuild it at the ruins", "Rebuild the keep at its ruins"}) {
        // Twice the full health brings the keep down whatever it has left.
        keep->AddDamage(keep->BaseHp() * 2.0f);
        Run(0.2);
        EXPECT_EQ(hint.text, lost);
        keep->Recovery();
        Run(0.2);
        EXPECT_EQ(hint.text, authored) << "back to the level's own line";
    }
}

TEST_F(FightScreenTest, APadsFillBarShowsWhatHasArrivedOfAllItNeeds) {
    ASSERT_TRUE(runtime.world().LoadSceneNow("Level 3"));
    Run(0.2);
    BuildTower* pad = nullptr;
    for (BuildTower* point : FindObjectsOfType<BuildTower>())
        if (point->gameObject().Name() == "Crossbow West") pad = point;
    ASSERT_NE(pad, nullptr);
    // The bar hangs below the canvas and not below the pad itself, so the search takes two steps.
    const GameObject& canvas = ChildWidget<Canvas>(pad->gameObject(), "Canvas").gameObject();
    const auto& bar = ChildWidget<Slider>(canvas, "Fill");
    int needed = 0;
    for (const DropCount& need : pad->NeedDrops()) needed += need.Count;
    // More than two, so the two units delivered below cannot complete the pad.
    ASSERT_GT(needed, 2);
    EXPECT_TRUE(bar.gameObject().ActiveSelf()) << "shown while the pad wants items";
    EXPECT_FLOAT_EQ(bar.NormalizedValue(), 0.0f);

    const DropInfo* first = pad->NeedDrops().front().Drop;
    pad->AddToStore(first);
    pad->AddToStore(first);
    Run(0.1);
    // The bar measures units over all kinds together: with 20 needed in total, two delivered would
    // show 0.1.
    EXPECT_NEAR(bar.NormalizedValue(), 2.0f / static_cast<float>(needed), 1e-5f);
}

// Rounding up keeps the line from reaching 0 s while time is left: 12.2 reads as 13, and exactly
// 1.0 stays 1. Zero means the wave is due, and a negative value means that none will come, which
// leaves the line empty.
TEST(FightOverlayWaveLine, CountsWholeSecondsUpAndSaysWhenAWaveIsDueOrNoneWillCome) {
    struct Case {
        double seconds;
        const char* line;
    };
    for (const Case c : {Case{12.2, "Next wave in 13 s"}, Case{1.0, "Next wave in 1 s"},
                         Case{0.0, "Wave coming!"}, Case{-1.0, ""}})
        EXPECT_EQ(FightOverlay::WaveLine(c.seconds), c.line) << c.seconds;
}

}  // namespace
}  // namespace sf
