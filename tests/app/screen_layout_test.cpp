// The bundled levels' screens at every phone shape, laid out by the real frame builder with the pause button,
// the save notice and a fixed stick over them: everything in the safe area, nothing over anything else, and
// every text large enough to read, at the normal text size and the large one.
#include "app/pause_menu.h"
#include "app/save_notice.h"
#include "bundled_content_test.h"
#include "device/floating_joystick.h"
#include "engine/world.h"
#include "items/drop_info.h"
#include "platform/scene.h"
#include "platform/ui_widgets.h"
#include "player/player_move_controller.h"
#include "render/frame_builder.h"
#include "tutorial/drag_hand.h"
#include "tutorial/one_time_hints.h"
#include "tutorial/tutorial_controller.h"
#include "ui/level_ui_controller.h"

#include <algorithm>
#include <string>
#include <vector>

namespace sf {
namespace {

// DejaVu Sans Bold's advance is about half its size for a line of words; this errs on the wide side.
constexpr float kAdvancePerSize = 0.6f;

struct Shape {
    const char* name;
    ScreenArea screen;
};

ScreenArea Notched(Vec2 size, float top, float right, float bottom, float left) {
    return {size, {{left, top}, {size.x - right, size.y - bottom}}};
}

// The normal text size and the large one of the settings.
const float kTextScales[] = {TextScaleOf(TextSize::Normal), TextScaleOf(TextSize::Large)};

const Shape kShapes[] = {
    {"540x960", ScreenArea::Whole({540.0f, 960.0f})},
    {"540x1170", ScreenArea::Whole({540.0f, 1170.0f})},
    {"720x960", ScreenArea::Whole({720.0f, 960.0f})},
    {"540x1170 with a notch and a gesture bar", Notched({540.0f, 1170.0f}, 90.0f, 0.0f, 50.0f, 0.0f)},
    {"720x960 with rounded corners", Notched({720.0f, 960.0f}, 30.0f, 24.0f, 30.0f, 24.0f)},
};

class NoResources : public FrameResources {
    SpriteId SpriteFor(const Sprite&) override { return {}; }
    ScreenEffectId EffectFor(const ScreenMaterial&) override { return {}; }
};

Rect Union(const Rect& a, const Rect& b) { return {glm::min(a.min, b.min), glm::max(a.max, b.max)}; }

bool Inside(const Rect& inner, const Rect& outer) {
    constexpr float kRounding = 0.01f;
    return inner.min.x >= outer.min.x - kRounding && inner.min.y >= outer.min.y - kRounding &&
           inner.max.x <= outer.max.x + kRounding && inner.max.y <= outer.max.y + kRounding;
}

bool Overlap(const Rect& a, const Rect& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

// What a text item covers once drawn, its lines shrunk to their width limit as the renderer does.
Rect TextExtent(const UiDrawList& ui, const UiItem& item, float& drawnSizePx) {
    const std::string_view text = ui.TextOf(item);
    size_t longest = 0, lines = 0;
    for (size_t begin = 0; begin <= text.size(); ++lines) {
        const size_t end = std::min(text.find('\n', begin), text.size());
        longest = std::max(longest, end - begin);
        begin = end + 1;
    }
    float width = kAdvancePerSize * item.value * static_cast<float>(longest);
    drawnSizePx = item.value;
    if (item.maxWidth > 0.0f && width > item.maxWidth) {
        drawnSizePx *= item.maxWidth / width;
        width = item.maxWidth;
    }
    float left = item.rect.min.x;
    if (item.align == TextAlign::Center) left -= width * 0.5f;
    if (item.align == TextAlign::Right) left -= width;
    return {{left, item.rect.min.y},
            {left + width, item.rect.min.y + item.value * static_cast<float>(lines)}};
}

struct Block {
    std::string name;
    Rect rect;
    bool modal = false;  // a panel over the play that may cover the counters, never the controls
};

class ScreenLayoutTest : public BundledContentTest {
protected:
    void Load(const char* scene) {
        ASSERT_TRUE(runtime.world().LoadSceneNow(scene));
        for (int i = 0; i < 3; ++i) runtime.world().RunFrame(1.0f / 60.0f);
        const auto* controller = FindObjectOfType<LevelUIController>();
        ASSERT_NE(controller, nullptr);
        levelScreen = &controller->gameObject();
    }

    // Each active part of the level's screen, built on its own so that its items are told apart from the
    // others' (the world's widgets come first in every build and are left out).
    std::vector<Block> LevelBlocks(const ScreenArea& screen) {
        std::vector<GameObject*> parts;
        for (Transform* child : levelScreen->transform().Children())
            if (child->gameObject().ActiveSelf()) parts.push_back(&child->gameObject());
        for (GameObject* part : parts) part->SetActive(false);
        const size_t worldItems = builder.Build(screen, resources).ui->Items().size();
        std::vector<Block> blocks;
        for (GameObject* part : parts) {
            part->SetActive(true);
            const UiDrawList& ui = *builder.Build(screen, resources).ui;
            const size_t before = blocks.size();
            AddBlock(blocks, part->Name(), ui, worldItems, screen);
            if (blocks.size() > before) blocks.back().modal = part->Name() == "Win Panel";
            part->SetActive(false);
        }
        for (GameObject* part : parts) part->SetActive(true);
        return blocks;
    }

    void AddBlock(std::vector<Block>& blocks, const std::string& name, const UiDrawList& ui, size_t skip,
                  const ScreenArea& screen) {
        std::optional<Rect> covered;
        for (size_t i = skip; i < ui.Items().size(); ++i) {
            const UiItem& item = ui.Items()[i];
            Rect rect = item.rect;
            if (item.kind == UiItem::Kind::Text) {
                float drawnPx = 0.0f;
                rect = TextExtent(ui, item, drawnPx);
                EXPECT_GE(drawnPx, 30.0f * screen.Scale())
                    << name << ": \"" << ui.TextOf(item) << "\" is too small to read";
            } else if (item.kind == UiItem::Kind::Circle) {
                rect = {item.rect.min - Vec2{item.value}, item.rect.min + Vec2{item.value}};
            }
            covered = covered ? Union(*covered, rect) : rect;
        }
        for (const HitRegion& region : ui.HitRegions())
            covered = covered ? Union(*covered, region.rect) : region.rect;
        if (covered) blocks.push_back({name, *covered});
    }

    // The level's blocks with the app's controls over them, checked for place and overlaps.
    void CheckLayout(const Shape& shape, const char* state) {
        SCOPED_TRACE(testing::Message() << shape.name << ", " << state);
        const ScreenArea& screen = shape.screen;
        std::vector<Block> blocks = LevelBlocks(screen);
        PauseMenu menu;
        AddBlock(blocks, "pause button", menu.Layout(screen, GameSettings{}), 0, screen);
        UiDrawList notice;
        DrawSaveNotice(notice, screen);
        AddBlock(blocks, "save notice", notice, 0, screen);
        for (const float size : {0.08f, 0.14f, 0.2f}) {
            const StickPlacement stick = PlaceStick(screen, size);
            blocks.push_back(
                {"fixed stick " + std::to_string(size),
                 {stick.fixedOrigin - Vec2{stick.radiusPx}, stick.fixedOrigin + Vec2{stick.radiusPx}}});
        }
        for (size_t i = 0; i < blocks.size(); ++i) {
            const Block& a = blocks[i];
            EXPECT_TRUE(Inside(a.rect, screen.safe))
                << a.name << " at (" << a.rect.min.x << ", " << a.rect.min.y << ")-(" << a.rect.max.x << ", "
                << a.rect.max.y << ") leaves the safe area";
            for (size_t j = 0; j < i; ++j) {
                const Block& b = blocks[j];
                const bool sticks = a.name.starts_with("fixed stick") && b.name.starts_with("fixed stick");
                const bool counters = (a.modal || b.modal) && !a.name.starts_with("fixed stick") &&
                                      !b.name.starts_with("fixed stick") && a.name != "pause button" &&
                                      b.name != "pause button";
                if (sticks || counters) continue;
                EXPECT_FALSE(Overlap(a.rect, b.rect)) << a.name << " overlaps " << b.name;
            }
        }
    }

    GameObject& Part(const char* name) {
        for (Transform* child : levelScreen->transform().Children())
            if (child->gameObject().Name() == name) return child->gameObject();
        ADD_FAILURE() << "no " << name << " on the level's screen";
        return *levelScreen;
    }

    FrameBuilder builder{runtime.world()};
    NoResources resources;
    GameObject* levelScreen = nullptr;
};

TEST_F(ScreenLayoutTest, TheFightingLevelFitsEveryShapeInEachOfItsStates) {
    Load("Level 3");
    auto* player = FindObjectOfType<PlayerMoveController>();
    ASSERT_NE(player, nullptr);
    for (const char* kind : {"Wood", "Stone", "Crystal"})
        for (int i = 0; i < 12; ++i) player->AddToStore(runtime.world().FindAsset<DropInfo>(kind));
    runtime.world().RunFrame(1.0f / 60.0f);

    const char* panels[] = {nullptr, "Attack Panel", "Recovery Panel", "Win Panel"};
    for (const float textScale : kTextScales) {
        SCOPED_TRACE(testing::Message() << "text at " << textScale << " times its size");
        runtime.world().display().SetTextScale(textScale);
        for (const Shape& shape : kShapes) {
            for (const char* panel : panels) {
                if (panel) Part(panel).SetActive(true);
                CheckLayout(shape, panel ? panel : "in play, carrying three kinds");
                if (panel) Part(panel).SetActive(false);
            }
        }
    }
}

TEST_F(ScreenLayoutTest, EveryTutorialHintFitsEveryShape) {
    // The one-time hints of the fight levels write the same line.
    std::vector<std::string> lines;
    Load("Level 3");
    const auto* hints = FindObjectOfType<OneTimeHints>();
    ASSERT_NE(hints, nullptr);
    for (const OneTimeHint& hint : hints->Hints()) lines.push_back(hint.Text);
    Load("Level 1");
    // The hand that shows the first drag stands over the stick by design, and only until the first move.
    FindObjectOfType<DragHand>()->gameObject().SetActive(false);
    auto* tutorial = FindObjectOfType<TutorialController>();
    ASSERT_NE(tutorial, nullptr);
    ASSERT_TRUE(tutorial->tutorialText);
    ASSERT_FALSE(tutorial->steps.empty());
    for (const TutorialStep& step : tutorial->steps) lines.push_back(step.Text);
    for (const float textScale : kTextScales) {
        runtime.world().display().SetTextScale(textScale);
        for (const std::string& line : lines) {
            tutorial->tutorialText->text = line;
            for (const Shape& shape : kShapes)
                CheckLayout(shape, (line + ", text at " + std::to_string(textScale)).c_str());
        }
    }
}

}  // namespace
}  // namespace sf
