/*
 * Drives PauseMenu directly, with no game loop: a test opens a page or clicks a control's id, then
 * checks the page, the returned outcome and the GameSettings handed to the click. The settings
 * belong to the caller and go into every click and layout. The campaign's coins and offers reach
 * the menu only through Layout, as Click takes no campaign, so the shop test lays a page out
 * before it clicks an offer. The layout test instead measures the hit regions and text items that
 * Layout returns.
 */
#include "app/pause_menu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace sf {
namespace {

using Control = PauseMenu::Control;
using Page = PauseMenu::Page;

uint32_t Id(Control control) { return PauseMenu::IdOf(control); }

// Touching edges count as inside, so a region that fills the safe area exactly passes.
bool Inside(const Rect& inner, const Rect& outer) {
    return inner.min.x >= outer.min.x && inner.min.y >= outer.min.y && inner.max.x <= outer.max.x &&
           inner.max.y <= outer.max.y;
}

// The comparisons are strict, so neighbours that share an edge do not overlap: spans 0 to 10 and
// 10 to 20 fail at 10 < 10.
bool Overlap(const Rect& a, const Rect& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

// A campaign on level 5 with 60 coins: one offer in reach, one beyond it, one bought to its top.
CampaignView SampleCampaign(bool levelWon = false) {
    CampaignView view{
        .available = true, .levelWon = levelWon, .coins = 60, .currentLevel = 5, .offers = {}, .map = {}};
    // Against the 60 coins, Boots at 45 can be bought and Blade at 80 cannot. Walls stands at 5 of
    // 5 and has no price at all, which is a different reason for refusal than a price too high.
    view.offers = {{"Boots", 1, 5, 45}, {"Blade", 0, 5, 80}, {"Walls", 5, 5, std::nullopt}};
    // Levels 1 to 4 get 2, 1, 3 and 2, and levels 5 to 10 get 0, so the levels before the current
    // one show every non-zero value.
    for (int level = 1; level <= 10; ++level) view.map.push_back({level, level < 5 ? 3 - level % 3 : 0});
    return view;
}

// Offers take consecutive ids from BuyFirst in the order of the view's list, so index 0 is
// BuyFirst itself and index 3 is one past the sample's last offer.
uint32_t OfferId(int index) { return Id(Control::BuyFirst) + static_cast<uint32_t>(index); }

// One menu is carried through the whole test, so each step starts on the page the step before it
// left. Back depends on that page: it goes from closed to Main, from Settings to Main, and from
// Main to closed.
TEST(PauseMenu, BackOpensTheMenuStepsOutOfTheSettingsAndCloses) {
    PauseMenu menu;
    EXPECT_FALSE(menu.IsOpen());
    menu.Back();
    EXPECT_EQ(menu.CurrentPage(), Page::Main);
    GameSettings settings;
    EXPECT_EQ(menu.Click(Id(Control::OpenSettings), settings), PauseMenu::Outcome::None);
    EXPECT_EQ(menu.CurrentPage(), Page::Settings);
    menu.Back();
    EXPECT_EQ(menu.CurrentPage(), Page::Main);
    menu.Back();
    EXPECT_FALSE(menu.IsOpen());

    menu.Click(Id(Control::PauseButton), settings);
    EXPECT_EQ(menu.CurrentPage(), Page::Main);
    menu.Click(Id(Control::Resume), settings);
    EXPECT_FALSE(menu.IsOpen());
    // The menu is closed here, and Quit is still reported: the outcome follows from the id and not
    // from the open page.
    EXPECT_EQ(menu.Click(Id(Control::Quit), settings), PauseMenu::Outcome::Quit);
    menu.Click(3, settings);  // a scene button's id
    EXPECT_FALSE(menu.IsOpen());
    // Moving between pages, quitting and clicking a foreign id must all leave the settings at
    // their defaults.
    EXPECT_EQ(settings, GameSettings{});
}

TEST(PauseMenu, EachSettingsControlChangesItsOwnSetting) {
    struct Case {
        Control control;
        GameSettings expected;
    };
    const GameSettings d;
    // Builds an expected value as the defaults with a single change, so a case states only the
    // setting its control may touch.
    auto with = [&d](auto change) {
        GameSettings s = d;
        change(s);
        return s;
    };
    // Each value is one click away from the default: volume moves by 0.1 to 0.7 or 0.9. EffectsUp
    // has no case because effects start at full volume, where a click changes nothing; the stepper
    // test covers it.
    const std::vector<Case> cases = {
        {Control::Sound, with([](GameSettings& s) { s.sound = false; })},
        {Control::VolumeDown, with([](GameSettings& s) { s.volume = 0.7f; })},
        {Control::VolumeUp, with([](GameSettings& s) { s.volume = 0.9f; })},
        {Control::MusicDown, with([](GameSettings& s) { s.musicVolume = 0.6f; })},
        {Control::MusicUp, with([](GameSettings& s) { s.musicVolume = 0.8f; })},
        {Control::EffectsDown, with([](GameSettings& s) { s.effectsVolume = 0.9f; })},
        {Control::Haptics, with([](GameSettings& s) { s.haptics = false; })},
        {Control::CameraShake, with([](GameSettings& s) { s.cameraShake = false; })},
        {Control::FrameRate, with([](GameSettings& s) { s.frameRate = 30; })},
        {Control::Joystick, with([](GameSettings& s) { s.joystick = JoystickMode::Fixed; })},
        {Control::JoystickSmaller, with([](GameSettings& s) { s.joystickSize = 0.12f; })},
        {Control::JoystickLarger, with([](GameSettings& s) { s.joystickSize = 0.16f; })},
        {Control::TextSize, with([](GameSettings& s) { s.textSize = TextSize::Large; })},
        {Control::ColourSafe, with([](GameSettings& s) { s.colourSafe = true; })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.control));
        PauseMenu menu;
        menu.Open(Page::Settings);
        GameSettings settings;
        EXPECT_EQ(menu.Click(Id(c.control), settings), PauseMenu::Outcome::SettingsChanged);
        // The steps are float arithmetic, so a stepped value may differ from the literal in its
        // last bits. These four are compared with a tolerance first.
        EXPECT_NEAR(settings.volume, c.expected.volume, 1e-6f);
        EXPECT_NEAR(settings.musicVolume, c.expected.musicVolume, 1e-6f);
        EXPECT_NEAR(settings.effectsVolume, c.expected.effectsVolume, 1e-6f);
        EXPECT_NEAR(settings.joystickSize, c.expected.joystickSize, 1e-6f);
        // With the four floats already checked, the expected values replace them so that the exact
        // comparison below covers the whole struct. It fails if a control also changed a setting
        // that is not its own.
        settings.volume = c.expected.volume;
        settings.musicVolume = c.expected.musicVolume;
        settings.effectsVolume = c.expected.effectsVolume;
        settings.joystickSize = c.expected.joystickSize;
        EXPECT_EQ(settings, c.expected);
        EXPECT_EQ(menu.CurrentPage(), Page::Settings);
    }
}

// Twenty clicks are more than any range holds: volume needs ten steps of 0.1 from end to end, and
// the joystick size six of 0.02 from 0.08 to 0.2. The surplus clicks must leave the value on the
// limit.
TEST(PauseMenu, SteppersStopAtTheEndsOfTheirRange) {
    PauseMenu menu;
    menu.Open(Page::Settings);
    GameSettings settings;
    for (int i = 0; i < 20; ++i) menu.Click(Id(Control::VolumeUp), settings);
    EXPECT_FLOAT_EQ(settings.volume, 1.0f);
    // A click that cannot move the value reports None, so SettingsChanged stands for a real
    // change.
    EXPECT_EQ(menu.Click(Id(Control::VolumeUp), settings), PauseMenu::Outcome::None);
    for (int i = 0; i < 20; ++i) menu.Click(Id(Control::VolumeDown), settings);
    EXPECT_FLOAT_EQ(settings.volume, 0.0f);
    EXPECT_EQ(menu.Click(Id(Control::EffectsUp), settings), PauseMenu::Outcome::None) << "full by default";
    for (int i = 0; i < 20; ++i) menu.Click(Id(Control::MusicDown), settings);
    EXPECT_FLOAT_EQ(settings.musicVolume, 0.0f);
    for (int i = 0; i < 20; ++i) menu.Click(Id(Control::JoystickLarger), settings);
    EXPECT_FLOAT_EQ(settings.joystickSize, 0.2f);
    for (int i = 0; i < 20; ++i) menu.Click(Id(Control::JoystickSmaller), settings);
    EXPECT_FLOAT_EQ(settings.joystickSize, 0.08f);
}

// At every phone shape, with or without a notch, each page's controls lie in the safe area apart from one
// another, and while the menu is open a region over the whole screen keeps taps from the scene and the
// joystick.
TEST(PauseMenu, TheLayoutFitsPhoneScreensWithoutOverlaps) {
    // Cuts only the top and bottom: 540 x 1170 with 90 and 50 gives a safe area from (0, 90) to
    // (540, 1120). The last screen in the list is written out because its sides are inset too.
    const auto notched = [](Vec2 size, float top, float bottom) {
        return ScreenArea{size, {{0.0f, top}, {size.x, size.y - bottom}}};
    };
    const ScreenArea screens[] = {ScreenArea::Whole({540.0f, 960.0f}),
                                  ScreenArea::Whole({540.0f, 1170.0f}),
                                  ScreenArea::Whole({720.0f, 960.0f}),
                                  ScreenArea::Whole({1080.0f, 2340.0f}),
                                  notched({540.0f, 1170.0f}, 90.0f, 50.0f),
                                  notched({1080.0f, 2340.0f}, 150.0f, 0.0f),
                                  {{720.0f, 960.0f}, {{40.0f, 30.0f}, {680.0f, 960.0f}}}};
    for (const ScreenArea& area : screens) {
        const Vec2 screenPx = area.size;
        for (const Page page : {Page::Closed, Page::Main, Page::Settings, Page::Shop, Page::Map})
            for (const TextSize textSize : {TextSize::Normal, TextSize::Large}) {
                SCOPED_TRACE(testing::Message() << screenPx.x << "x" << screenPx.y << " safe from "
                                                << area.safe.min.y << " page " << static_cast<int>(page)
                                                << (textSize == TextSize::Large ? ", large text" : ""));
                PauseMenu menu;
                menu.Open(page);
                GameSettings settings;
                settings.textSize = textSize;
                const UiDrawList& ui = menu.Layout(area, settings, SampleCampaign());
                const Rect screen{{0.0f, 0.0f}, screenPx};
                std::vector<Rect> controls;
                bool blocked = false;
                for (const HitRegion& region : ui.HitRegions()) {
                    EXPECT_GE(region.id, PauseMenu::kFirstId);
                    EXPECT_TRUE(Inside(region.rect, screen));
                    // The blocker covers the notch and lies under every control, so it skips the
                    // safe-area, overlap and count checks. One that misses the exact screen
                    // rectangle is skipped as well, but leaves blocked false and fails below.
                    if (region.id == Id(Control::Blocker)) {
                        blocked = blocked || (region.rect.min == screen.min && region.rect.max == screen.max);
                        continue;
                    }
                    EXPECT_TRUE(Inside(region.rect, area.safe)) << "clear of the notch";
                    const Vec2 safeSize = area.safe.max - area.safe.min;
                    // The least height is 9% of the safe area's shorter side, or 48.6 pixels when
                    // that side is 540.
                    EXPECT_GE(region.rect.max.y - region.rect.min.y, std::min(safeSize.x, safeSize.y) * 0.09f)
                        << "too small to tap";
                    // Comparing each region with those already collected tests every pair once.
                    for (const Rect& other : controls) EXPECT_FALSE(Overlap(region.rect, other));
                    controls.push_back(region.rect);
                }
                EXPECT_EQ(blocked, page != Page::Closed);
                for (const UiItem& item : ui.Items()) {
                    if (item.kind == UiItem::Kind::Text) {
                        EXPECT_TRUE(area.safe.Contains(item.rect.min));
                    }
                }
                // Only the pause button may be there, as the sample campaign is not won. On 540 x
                // 960 it starts right of x = 405 and ends within 144 pixels of the safe area's
                // top.
                if (page == Page::Closed) {
                    ASSERT_EQ(controls.size(), 1u);
                    EXPECT_GT(controls[0].min.x, screenPx.x * 0.75f) << "in the top-right corner";
                    EXPECT_LT(controls[0].max.y, area.safe.min.y + screenPx.y * 0.15f);
                }
                // Indexed by the page's numeric value, so the counts must stay in the enum's
                // order: Closed, Main, Settings, Shop, Map.
                const std::size_t expected[] = {1u, 5u, 16u, 4u,
                                                1u};  // by page; the shop: three offers and Back
                EXPECT_EQ(controls.size(), expected[static_cast<int>(page)]);
            }
    }
}

TEST(PauseMenu, TheShopBuysOnlyWhatTheCoinsReachAndLeadsBackWhereItWasOpened) {
    PauseMenu menu;
    GameSettings settings;
    const ScreenArea screen = ScreenArea::Whole({540.0f, 960.0f});
    menu.Open(Page::Main);
    menu.Layout(screen, settings, SampleCampaign());
    ASSERT_EQ(menu.Click(Id(Control::OpenShop), settings), PauseMenu::Outcome::None);
    EXPECT_EQ(menu.CurrentPage(), Page::Shop);
    menu.Layout(screen, settings, SampleCampaign());
    EXPECT_EQ(menu.Click(OfferId(0), settings), PauseMenu::Outcome::Buy);
    // The outcome says only that something was bought; the offer's index in the view's list is
    // read from BoughtOffer.
    EXPECT_EQ(menu.BoughtOffer(), 0);
    EXPECT_EQ(menu.Click(OfferId(1), settings), PauseMenu::Outcome::None) << "80 coins, 60 in hand";
    EXPECT_EQ(menu.Click(OfferId(2), settings), PauseMenu::Outcome::None) << "nothing left to buy";
    EXPECT_EQ(menu.Click(OfferId(3), settings), PauseMenu::Outcome::None) << "no such offer";
    menu.Back();
    EXPECT_EQ(menu.CurrentPage(), Page::Main);

    // Under the win panel the shop and the map open from buttons of their own and close back to it.
    PauseMenu won;
    // A new menu is closed, and the won level adds the shop and map buttons to that page. Back
    // must then return to Closed, and not to Main as it did above.
    const UiDrawList& ui = won.Layout(screen, settings, SampleCampaign(true));
    EXPECT_EQ(ui.HitRegions().size(), 3u) << "pause, shop and map";
    ASSERT_EQ(won.Click(Id(Control::OpenMap), settings), PauseMenu::Outcome::None);
    EXPECT_EQ(won.CurrentPage(), Page::Map);
    won.Back();
    EXPECT_EQ(won.CurrentPage(), Page::Closed);
    EXPECT_EQ(PauseMenu{}.Layout(screen, settings, CampaignView{}).HitRegions().size(), 1u)
        << "content without a campaign shows no shop";
}

}  // namespace
}  // namespace sf
