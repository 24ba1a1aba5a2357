// The pause through the real event path: SDL events pushed into a real window reach the game loop, which
// pauses the bundled Level 3 (its player and headquarters inside) and resumes it; the pause menu's taps.
#include "app/campaign_view.h"
#include "app/game_loop.h"
#include "bundled_content_test.h"
#include "device/window.h"
#include "platform/clock.h"
#include "platform/haptics.h"
#include "platform/scene.h"
#include "render/camera_system.h"
#include "render/render_system.h"
#include "render/renderer.h"

#include <SDL.h>

#include <cstdlib>
#include <memory>

namespace sf {
namespace {

// Drives a GameLoop on a real window by pushing SDL events into the queue and running frames by
// hand. Each call to Frame polls the queued events and then advances the loop by one step, so
// events pushed before the same Frame are handled together. Tests read the outcome from the loop,
// the clock, the store and a probe component that counts pauses and resumes. Taps are aimed by
// laying out a copy of the pause menu, so they follow the layout instead of fixed coordinates.
constexpr float kDt = 1.0f / 60.0f;

/// Counts the pause-change hook as every component of the scene receives it.
class PauseProbe : public Component {
public:
    // The conditional picks which counter to increment: true adds to pauses, false to resumes.
    void OnPauseChange(bool paused) override { ++(paused ? pauses : resumes); }
    int pauses = 0;
    int resumes = 0;
};

class GameLoopWindowTest : public BundledContentTest {
protected:
    // The window must exist before the renderer, and both before the render system. The probe is
    // created after the level has loaded, so that it belongs to the running scene, and 30 frames
    // (half a second of game time) pass before a test starts.
    void SetUp() override {
        BundledContentTest::SetUp();
        window = std::make_unique<Window>(WindowConfig{.title = "pause test", .width = 270, .height = 480});
        renderer = std::make_unique<Renderer>(*window);
        renderSystem =
            std::make_unique<RenderSystem>(runtime.world(), *window, *renderer, STACKFORT_CONTENT_DIR);
        World& world = runtime.world();
        world.AddSubsystem(cameras);
        world.AddSubsystem(*renderSystem);
        ASSERT_TRUE(world.LoadSceneNow("Level 3"));
        probe = &CreateObject("Pause Probe").AddComponent<PauseProbe>();
        loop = std::make_unique<GameLoop>(world, cameras, renderSystem.get(), store, haptics);
        for (int i = 0; i < 30; ++i) ASSERT_TRUE(Frame());
    }
    // Takes things down in the reverse of their use: the loop goes first, because it was given the
    // world, the cameras and the render system. The subsystems leave the world before the base
    // class ends its part and before the members are destroyed.
    void TearDown() override {
        loop.reset();
        runtime.world().Reset();
        runtime.world().RemoveSubsystem(*renderSystem);
        runtime.world().RemoveSubsystem(cameras);
        BundledContentTest::TearDown();
    }

    /// One frame as the game runs it; false once the player quit.
    bool Frame() {
        const auto input = loop->Poll();
        if (!input) return false;
        // Kept so that a test can check what the joystick and the movement made of the events.
        last = *input;
        loop->Advance(*input, kDt);
        return true;
    }
    void Push(SDL_Event event) {
        // SDL's window, key and mouse button events all keep the window ID at the same place in
        // the union, so this one assignment serves each of them.
        event.window.windowID = SDL_GetWindowID(window->Handle());
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    }
    void PushType(Uint32 type) {
        SDL_Event event{};
        event.type = type;
        Push(event);
    }
    void PushWindowEvent(Uint8 what) {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = what;
        Push(event);
    }
    void PushEscape() {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.keysym.sym = SDLK_ESCAPE;
        event.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
        Push(event);
    }
    void PushTap(Vec2 at) {
        // Press and release are both queued before the next Frame, so one poll sees the whole tap.
        for (const Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
            SDL_Event event{};
            event.button.type = type;
            event.button.button = SDL_BUTTON_LEFT;
            event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            event.button.x = static_cast<int>(at.x);
            event.button.y = static_cast<int>(at.y);
            Push(event);
        }
    }
    /// The middle of a control of the menu as it is laid out on this window now.
    Vec2 CentreOf(PauseMenu::Control control) {
        PauseMenu copy;
        // The copy is opened on the loop's current page and gets the same screen and settings, so
        // its regions match the real menu while the loop's own menu stays untouched.
        copy.Open(loop->Menu().CurrentPage());
        const CampaignView campaign = ReadCampaign(runtime.world(), copy.IsOpen());
        for (const HitRegion& region : copy.Layout(window->Screen(), loop->Settings(), campaign).HitRegions())
            if (region.id == PauseMenu::IdOf(control)) return (region.rect.min + region.rect.max) * 0.5f;
        ADD_FAILURE() << "no control " << static_cast<int>(control) << " on this page";
        // The failure is already recorded; the zero point only lets the test run on.
        return {};
    }

    RecordingHaptics haptics;
    CameraSystem cameras{runtime.world()};
    std::unique_ptr<Window> window;
    std::unique_ptr<Renderer> renderer;
    std::unique_ptr<RenderSystem> renderSystem;
    std::unique_ptr<GameLoop> loop;
    PauseProbe* probe = nullptr;
    InputFrame last;
};

TEST_F(GameLoopWindowTest, BackgroundPausesOnceSavesTheHitPointsFreezesTheClockAndResumesOnce) {
    // Both keys are removed first, so finding them later proves that this pause wrote them.
    store.DeleteKey("player_hp");
    store.DeleteKey("player_base_hp");
    // Android sends both halves of each trip; each trip is one pause and one resume.
    PushType(SDL_APP_WILLENTERBACKGROUND);
    PushType(SDL_APP_DIDENTERBACKGROUND);
    ASSERT_TRUE(Frame());
    EXPECT_TRUE(loop->Paused());
    EXPECT_EQ(probe->pauses, 1);
    EXPECT_EQ(probe->resumes, 0);
    EXPECT_TRUE(store.HasKey("player_hp")) << "the player saved its hit points";
    EXPECT_TRUE(store.HasKey("player_base_hp")) << "the headquarters saved its hit points";

    const double frozen = Clock::Now();
    const uint64_t frames = Clock::FrameCount();
    // Polling goes on during the pause, but neither the time nor the frame count may move.
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(Frame());
    EXPECT_EQ(Clock::Now(), frozen);
    EXPECT_EQ(Clock::FrameCount(), frames) << "no simulation frame ran";
    EXPECT_EQ(probe->pauses, 1);

    PushType(SDL_APP_WILLENTERFOREGROUND);
    PushType(SDL_APP_DIDENTERFOREGROUND);
    ASSERT_TRUE(Frame());
    EXPECT_FALSE(loop->Paused());
    EXPECT_EQ(probe->pauses, 1);
    EXPECT_EQ(probe->resumes, 1);
    // The frame that resumes also runs one step, so the clock reads frozen + 1/60 s; the ten
    // paused frames add nothing.
    EXPECT_NEAR(Clock::Now(), frozen + static_cast<double>(kDt), 1e-9) << "play goes on where it stood";
}

TEST_F(GameLoopWindowTest, LosingTheFocusPausesAndRegainingItResumes) {
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    ASSERT_TRUE(Frame());
    EXPECT_TRUE(loop->Paused());
    const double frozen = Clock::Now();
    ASSERT_TRUE(Frame());
    EXPECT_EQ(Clock::Now(), frozen);
    // Minimising on top is still the same pause.
    PushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    ASSERT_TRUE(Frame());
    // Two reasons to pause overlap here. Restoring the window ends only one of them, and the probe
    // still counts a single pause at the end.
    PushWindowEvent(SDL_WINDOWEVENT_RESTORED);
    ASSERT_TRUE(Frame());
    EXPECT_TRUE(loop->Paused()) << "still without focus";
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    ASSERT_TRUE(Frame());
    EXPECT_FALSE(loop->Paused());
    EXPECT_EQ(probe->pauses, 1);
    EXPECT_EQ(probe->resumes, 1);
}

// A browser tab switched away from hides the window without minimising it.
TEST_F(GameLoopWindowTest, AHiddenWindowPausesAndShowingItAgainResumes) {
    PushWindowEvent(SDL_WINDOWEVENT_HIDDEN);
    ASSERT_TRUE(Frame());
    EXPECT_TRUE(loop->Paused());
    const double frozen = Clock::Now();
    ASSERT_TRUE(Frame());
    EXPECT_EQ(Clock::Now(), frozen);
    PushWindowEvent(SDL_WINDOWEVENT_SHOWN);
    ASSERT_TRUE(Frame());
    EXPECT_FALSE(loop->Paused());
    EXPECT_EQ(probe->pauses, 1);
    EXPECT_EQ(probe->resumes, 1);
}

TEST_F(GameLoopWindowTest, TheCornerButtonAndEscapeOpenTheMenuWhoseTapsNeverMoveTheStick) {
    PushTap(CentreOf(PauseMenu::Control::PauseButton));
    ASSERT_TRUE(Frame());
    EXPECT_TRUE(loop->Menu().IsOpen());
    EXPECT_TRUE(loop->Paused());
    EXPECT_EQ(probe->pauses, 1);
    EXPECT_FALSE(last.joystick.active) << "the tap on the pause button went to the button only";

    // A tap beside the menu, where the stick would float up, is swallowed.
    SDL_Event down{};
    down.button.type = SDL_MOUSEBUTTONDOWN;
    down.button.button = SDL_BUTTON_LEFT;
    down.button.state = SDL_PRESSED;
    // The window is 270 by 480, so this point is at the middle of its width, 10 above the bottom
    // edge.
    down.button.x = 135;
    down.button.y = 470;
    // Only the press is sent, so a stick that took it would still be held when the frame is
    // checked.
    Push(down);
    ASSERT_TRUE(Frame());
    EXPECT_FALSE(last.joystick.active);
    EXPECT_EQ(last.move, Vec2(0.0f));
    SDL_Event up = down;
    up.button.type = SDL_MOUSEBUTTONUP;
    up.button.state = SDL_RELEASED;
    Push(up);
    ASSERT_TRUE(Frame());

    PushTap(CentreOf(PauseMenu::Control::OpenSettings));
    ASSERT_TRUE(Frame());
    // One tap on this control takes the default rate to 30; the loop, the store and the cap must
    // all show it after the same frame.
    PushTap(CentreOf(PauseMenu::Control::FrameRate));
    ASSERT_TRUE(Frame());
    EXPECT_EQ(loop->Settings().frameRate, 30);
    EXPECT_EQ(store.GetString("settings_frame_rate"), "30") << "kept at once";
    EXPECT_EQ(loop->FrameCap(), 30);

    PushEscape();  // back to the main page
    ASSERT_TRUE(Frame());
    PushTap(CentreOf(PauseMenu::Control::Resume));
    ASSERT_TRUE(Frame());
    EXPECT_FALSE(loop->Paused());
    EXPECT_EQ(probe->resumes, 1);

    // With the menu closed Escape opens it, which makes the second pause; on the settings page
    // above it only went back a page.
    PushEscape();
    ASSERT_TRUE(Frame());
    EXPECT_TRUE(loop->Menu().IsOpen());
    EXPECT_EQ(probe->pauses, 2);
    PushTap(CentreOf(PauseMenu::Control::Quit));
    // Poll returns no input after Quit, so Frame stops before it advances the world.
    EXPECT_FALSE(Frame()) << "Quit in the menu ends the game";
}

TEST_F(GameLoopWindowTest, ClosingTheWindowStillQuits) {
    PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
    EXPECT_FALSE(Frame());
}

// A window told of a notch and a gesture bar lays the pause button out below the notch, where a tap finds it.
class NotchedWindowTest : public GameLoopWindowTest {
protected:
    void SetUp() override {
        // Must be set before the base SetUp, which creates the window. The checks below read the
        // first number as the top inset and the third as the bottom one.
        setenv(kSafeAreaVariable, "40,0,20,0", 1);
        GameLoopWindowTest::SetUp();
    }
    void TearDown() override {
        GameLoopWindowTest::TearDown();
        // The environment belongs to the whole process, so without this later tests would get a
        // notched window too.
        unsetenv(kSafeAreaVariable);
    }
};

TEST_F(NotchedWindowTest, ThePauseButtonSitsBelowTheNotchAndTakesTheTapThere) {
    const ScreenArea screen = window->Screen();
    EXPECT_EQ(screen.safe.min, Vec2(0.0f, 40.0f));
    // On a screen 480 high the safe area would run from y = 40 to y = 460.
    EXPECT_EQ(screen.safe.max, Vec2(screen.size.x, screen.size.y - 20.0f));
    const Vec2 button = CentreOf(PauseMenu::Control::PauseButton);
    EXPECT_GT(button.y, 40.0f);
    PushTap(button);
    ASSERT_TRUE(Frame());
    EXPECT_TRUE(loop->Menu().IsOpen()) << "the button drawn is where the tap lands";
}

}  // namespace
}  // namespace sf
