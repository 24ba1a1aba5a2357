// What a player sees of the items in the bundled levels, as the real frame builder lays it out: the counters
// keep their places whatever arrives first, the "+1" of a pickup shows its digit beside the icon, and handed
// items are seen travelling from the stack on the back into the deposit point.
#include "bundled_content_test.h"
#include "economy/open_location_trigger.h"
#include "items/drop.h"
#include "items/drop_info.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "platform/scene.h"
#include "platform/ui_widgets.h"
#include "player/player_move_controller.h"
#include "render/frame_builder.h"
#include "ui/level_ui_controller.h"

#include <algorithm>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace sf {
namespace {

constexpr float kDt = 1.0f / 60.0f;

// Every sprite its own id, so a drawn icon tells which kind it shows.
class NumberedSprites : public FrameResources {
public:
    SpriteId SpriteFor(const Sprite& sprite) override {
        const auto [at, added] = ids_.try_emplace(&sprite, SpriteId{static_cast<uint32_t>(ids_.size() + 1)});
        return at->second;
    }
    ScreenEffectId EffectFor(const ScreenMaterial&) override { return {}; }

private:
    std::map<const Sprite*, SpriteId> ids_;
};

bool Overlap(const Rect& a, const Rect& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

// What a line of text covers, erring wide: DejaVu Sans Bold's widest digits and signs are under 0.85 of the
// size.
Rect TextExtent(const UiDrawList& ui, const UiItem& item) {
    const float width = 0.85f * item.value * static_cast<float>(ui.TextOf(item).size());
    float left = item.rect.min.x;
    if (item.align == TextAlign::Center) left -= width * 0.5f;
    if (item.align == TextAlign::Right) left -= width;
    return {{left, item.rect.min.y}, {left + width, item.rect.min.y + item.value}};
}

GameObject* Named(const Transform& root, std::string_view name) {
    if (root.gameObject().Name() == name) return &root.gameObject();
    for (const Transform* child : root.Children())
        if (GameObject* found = Named(*child, name)) return found;
    return nullptr;
}

class HandsFeedbackTest : public BundledContentOnCameraTest {
protected:
    void Load(const char* scene) {
        ASSERT_TRUE(runtime.world().LoadSceneNow(scene));
        for (int i = 0; i < 3; ++i) runtime.world().RunFrame(kDt);
        player = FindObjectOfType<PlayerMoveController>();
        ASSERT_NE(player, nullptr);
    }
    const DropInfo* Kind(const char* name) { return runtime.world().FindAsset<DropInfo>(name); }
    SpriteId IconOf(const char* kind) { return sprites.SpriteFor(*Kind(kind)->Icon); }
    const UiDrawList& Build(Vec2 screen = {540.0f, 960.0f}) { return *builder.Build(screen, sprites).ui; }
    GameObject& StorePanel() {
        const auto* levelScreen = FindObjectOfType<LevelUIController>();
        GameObject* panel = levelScreen ? Named(levelScreen->transform(), "Store Panel") : nullptr;
        if (panel == nullptr) throw std::runtime_error("no Store Panel on the level's screen");
        return *panel;
    }
    /// The kinds' icons the counters' panel draws (the points' needs in the world show them too), top down.
    std::vector<std::pair<float, std::string>> CounterIcons(const std::vector<std::string>& kinds) {
        const auto icons = [&] {
            std::vector<std::pair<Rect, std::string>> found;
            for (const UiItem& item : Build().Items())
                for (const std::string& kind : kinds)
                    if (item.kind == UiItem::Kind::Image && item.sprite == IconOf(kind.c_str()))
                        found.emplace_back(item.rect, kind);
            return found;
        };
        StorePanel().SetActive(false);
        const auto elsewhere = icons();
        StorePanel().SetActive(true);
        std::vector<std::pair<float, std::string>> counters;
        for (const auto& [rect, kind] : icons())
            if (std::none_of(elsewhere.begin(), elsewhere.end(), [&](const auto& other) {
                    return other.first.min == rect.min && other.first.max == rect.max;
                }))
                counters.emplace_back(rect.min.y, kind);
        std::sort(counters.begin(), counters.end());
        return counters;
    }

    PlayerMoveController* player = nullptr;
    FrameBuilder builder{runtime.world()};
    NumberedSprites sprites;
};

TEST_F(HandsFeedbackTest, TheCountersAreDrawnTopDownInTheStoresOrderEachOnItsOwnRow) {
    struct Case {
        std::vector<const char*> arrivals;
        const char* handedAway;  // all of it, then one more arrives
    };
    const std::vector<Case> cases = {
        {{"Crystal", "Stone", "Wood"}, nullptr},
        {{"Gold", "Crystal", "Wood", "Stone"}, nullptr},
        {{"Wood", "Stone", "Crystal"},
         "Wood"},  // the freed first place goes to the next new kind in the store
        {{"Stone", "Gold"}, "Stone"},
    };
    const std::vector<std::string> catalogue = {"Wood", "Stone", "Crystal", "Gold"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arrivals.front());
        Load("Level 3");
        for (const char* kind : c.arrivals)
            for (int i = 0; i < 3; ++i) player->AddToStore(Kind(kind));
        if (c.handedAway) {
            player->RemoveFromStore(Kind(c.handedAway), 3);
            player->AddToStore(Kind("Gold"));
        }
        // Until the pickups' floating labels, which show the icons too, are gone.
        for (int frame = 0; frame < 70; ++frame) runtime.world().RunFrame(kDt);

        std::vector<std::string> expected;
        for (const DropStore::Entry& held : player->Store().Entries())
            for (const std::string& kind : catalogue)
                if (Kind(kind.c_str()) == held.kind) expected.push_back(kind);
        const std::vector<std::pair<float, std::string>> drawn = CounterIcons(catalogue);
        std::vector<std::string> order;
        for (const auto& [top, kind] : drawn) order.push_back(kind);
        EXPECT_EQ(order, expected) << "top to bottom";
        for (std::size_t i = 1; i < drawn.size(); ++i)
            EXPECT_GT(drawn[i].first - drawn[i - 1].first, 0.0f) << "each counter on its own row";
        for (const std::string& kind : catalogue) player->RemoveFromStore(Kind(kind.c_str()), 100);  // saved
    }
}

TEST_F(HandsFeedbackTest, APickupsLabelShowsItsDigitBesideTheIconAtEveryShapeAndTextSize) {
    Load("Level 3");
    player->AddToStore(Kind("Stone"));
    runtime.world().RunFrame(kDt);
    StorePanel().SetActive(false);  // only the label draws the icon now

    for (const auto& [screen, textScale] :
         {std::pair{Vec2{540, 960}, 1.0f}, std::pair{Vec2{540, 1170}, 1.0f}, std::pair{Vec2{720, 960}, 1.0f},
          std::pair{Vec2{540, 960}, 1.25f}}) {
        SCOPED_TRACE(testing::Message() << screen.x << "x" << screen.y << ", text x" << textScale);
        runtime.world().display().SetTextScale(textScale);  // the settings' large text
        const UiDrawList& ui = Build(screen);
        std::optional<Rect> digits;
        for (const UiItem& item : ui.Items())
            if (item.kind == UiItem::Kind::Text && ui.TextOf(item) == "+1") digits = TextExtent(ui, item);
        ASSERT_TRUE(digits) << "the label draws its count";
        // The points' needs show stone icons too: the label's is the one nearest its count.
        std::optional<Rect> icon;
        const auto away = [&](const Rect& r) { return glm::length((r.min + r.max) * 0.5f - digits->max); };
        for (const UiItem& item : ui.Items())
            if (item.kind == UiItem::Kind::Image && item.sprite == IconOf("Stone") &&
                (!icon || away(item.rect) < away(*icon)))
                icon = item.rect;
        ASSERT_TRUE(icon) << "the label draws its icon";
        EXPECT_FALSE(Overlap(*digits, *icon)) << "the icon covers the digit";
        EXPECT_LE(digits->max.x, icon->min.x) << "the icon follows the count";
        const float middle = (icon->min.y + icon->max.y) * 0.5f;
        EXPECT_TRUE(middle > digits->min.y && middle < digits->max.y) << "on the same line";
        EXPECT_GE(icon->max.x - icon->min.x, 0.5f * (digits->max.y - digits->min.y))
            << "large enough to tell";
    }
}

TEST_F(HandsFeedbackTest, HandedItemsAreSeenFlyingFromTheStackUpAndIntoThePad) {
    Load("Level 1");
    const auto* gate = FindObjectOfType<OpenLocationTrigger>();
    ASSERT_NE(gate, nullptr);
    for (int i = 0; i < 4; ++i) player->AddToStore(Kind("Wood"));
    // The gate lies straight ahead of the start; walk until it takes the wood.
    InputFrame walk;
    walk.move = {0.0f, 1.0f};
    Input::SetCurrent(walk);
    for (int frame = 0; frame < 600 && !player->IsHandingOverTo(*gate); ++frame)
        runtime.world().RunFrame(kDt);
    Input::SetCurrent({});
    ASSERT_TRUE(player->IsHandingOverTo(*gate));
    const GameObject* stack = Named(player->transform(), "Stack");
    ASSERT_NE(stack, nullptr);
    const Vec3 back = stack->transform().Position();
    const Vec3 pad = gate->transform().Position();

    // The first handed copy, frame by frame until it lands: where its model is drawn.
    std::optional<ObjectId> followed;
    std::vector<Vec3> path;
    for (int frame = 0; frame < 120; ++frame) {
        const Drop* copy = nullptr;
        for (const Drop* drop : FindObjectsOfType<Drop>())
            if (drop->transform().Parent() == nullptr && (!followed || drop->objectId() == *followed))
                copy = drop;
        if (copy == nullptr && followed) break;  // landed
        if (copy != nullptr) {
            followed = copy->objectId();
            const Transform& model = *copy->transform().Children().front();
            path.push_back(model.Position());
            const RenderFrame& drawn = builder.Build(Vec2{540.0f, 960.0f}, sprites);
            const bool shown = std::any_of(drawn.draws.begin(), drawn.draws.end(), [&](const DrawItem& d) {
                return glm::length(Vec3(d.model[3]) - model.Position()) < 1e-3f;
            });
            EXPECT_TRUE(shown) << "frame " << frame << ": the model is drawn where it flies";
        }
        runtime.world().RunFrame(kDt);
    }
    ASSERT_GE(path.size(), 12u) << "seen for a fifth of a second at least";
    const auto flat = [](Vec3 v) { return Vec2{v.x, v.z}; };
    EXPECT_LT(glm::length(path.front() - back), 1.0f) << "leaves from the stack on the back";
    EXPECT_LT(glm::length(flat(path.back()) - flat(pad)), 0.8f) << "ends in the pad";
    const float top = std::max_element(path.begin(), path.end(), [](Vec3 a, Vec3 b) { return a.y < b.y; })->y;
    EXPECT_GT(top, back.y + 0.8f) << "rises above the stack on its way";
    for (std::size_t i = 1; i < path.size(); ++i)
        EXPECT_LE(glm::length(flat(path[i]) - flat(pad)), glm::length(flat(path[i - 1]) - flat(pad)) + 1e-3f)
            << "step " << i << " turns away from the pad";
}

}  // namespace
}  // namespace sf
