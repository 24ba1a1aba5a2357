/*
 * Carries out the parsed command and, for play, runs a whole session. RunGameCommand picks the
 * tool or builds a Runtime and a Session; Session::Run then goes from files and services through
 * content, screen and level to the frame loop, the report and the teardown. The steps build on
 * each other: the level needs the content, the report reads the state before the teardown resets
 * it, and the last save retry follows the teardown. A step that fails before the level starts ends
 * the run with a non-zero exit status.
 */
#include "app/game_app.h"

#include "analytics/file_event_analytics.h"
#include "analytics/file_progression_analytics.h"
#include "app/campaign_view.h"
#include "app/frame_stats_overlay.h"
#include "app/frame_stats_table.h"
#include "app/game_loop.h"
#include "app/game_types.h"
#include "app/joystick_script.h"
#include "app/kill_tally.h"
#include "app/minute_log.h"
#include "app/playtest.h"
#include "app/run_summary.h"
#include "app/save_tool.h"
#include "app/state_hash.h"
#include "app/stick_recording.h"
#include "app/unseen_frames.h"
#include "bot/autoplay.h"
#include "bot/guided_autoplay.h"
#include "content/content_check.h"
#include "content/content_loader.h"
#include "core/game_vault_manager.h"
#include "device/frame_wait.h"
#include "device/render_error.h"
#include "device/sdl_audio.h"
#include "device/sdl_haptics.h"
#include "device/user_data_folder.h"
#include "device/window.h"
#include "engine/frame_stats.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/joystick.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/services.h"
#include "render/camera_system.h"
#include "render/render_system.h"
#include "render/renderer.h"
#include "runtime/runtime.h"
#include "storage/device_store_options.h"
#include "storage/sqlite_settings_store.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <exception>
#include <memory>
#include <optional>
#include <ostream>

#ifndef STACKFORT_CONTENT_DIR
// Used when the build defines no folder; being relative, it is looked up from the working
// directory.
#define STACKFORT_CONTENT_DIR "content"
#endif

namespace sf {
namespace {

// "pause" has no test of its own and falls through to the main page.
PauseMenu::Page MenuPageNamed(std::string_view name) {
    if (name == "settings") return PauseMenu::Page::Settings;
    if (name == "shop") return PauseMenu::Page::Shop;
    if (name == "map") return PauseMenu::Page::Map;
    return PauseMenu::Page::Main;
}

// The fixed step of a headless run, which makes game time depend on the number of frames and not
// on the speed of the machine. The first frame in a window uses it too.
constexpr float kHeadlessFrameSeconds = 1.0f / 60.0f;
constexpr float kLongestFrameSeconds = 0.1f;  // a hitch (a breakpoint, a dragged window) is not game time
// Game seconds a value may stay unsaved (retried meanwhile) before the player is told.
constexpr double kUnsavedNoticeSeconds = 2.0;
constexpr double kRetrySeconds = 0.5;

/// The per-user data folder, or the one the command line names (made if missing).
std::optional<std::filesystem::path> DataFolder(const GameOptions& options, std::ostream& err) {
    std::filesystem::path folder;
    if (!options.dataDir.empty()) {
        folder = options.dataDir;
    } else {
        std::string problem;
        auto pref = UserDataFolder(problem);
        if (!pref) {
            err << "stackfort: no per-user data folder (" << problem << "); name one with --data-dir\n";
            return std::nullopt;
        }
        folder = *pref;
    }
    std::error_code ec;
    // Looked at before making the folder, so that a file in its place gets a message of its own.
    // An error from these two queries is not reported here; create_directories sets `ec` anew.
    if (std::filesystem::exists(folder, ec) && !std::filesystem::is_directory(folder, ec)) {
        err << "stackfort: the data folder " << folder.string()
            << " is a file, not a folder; move the file away or name another folder with --data-dir\n";
        return std::nullopt;
    }
    // Makes missing parent folders as well, and leaves a folder that already exists as it is
    // without an error.
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        err << "stackfort: cannot make the data folder " << folder.string() << ": " << ec.message() << "\n";
        return std::nullopt;
    }
    return folder;
}

std::filesystem::path ContentFolder(const std::string& named) {
    return std::filesystem::path(named.empty() ? STACKFORT_CONTENT_DIR : named);
}

/// Remembers the frame in which the level was won, for `--until win`.
struct WinWatch {
    bool won = false;
    // Called by the vault's OnPlayerWin between StartLevel and TearDown. The flag is not cleared
    // again, so ShouldStop still sees it when the frame is over.
    void OnWin() { won = true; }
};

// One game from start to exit. Members are destroyed in reverse order, which the declarations rely
// on: the loop goes before the overlay, audio and render system it was given, and the render
// system before the renderer and the window. The runtime and options are only referenced and must
// outlive the session.
class Session {
public:
    Session(Runtime& runtime, const GameOptions& options, std::ostream& out, std::ostream& err,
            const AllocationCounting& allocations)
        : runtime_(runtime), options_(options), out_(out), err_(err), allocations_(allocations) {}

    int Run();

private:
    int OpenInputsAndOutputs();
    bool OpenScreen();
    void StartLevel();
    void PlayFrames();
    bool Report();
    void TearDown();
    bool SetUpServices(const std::filesystem::path& dataFolder);
    bool LoadContent(const std::filesystem::path& contentFolder);
    bool ShouldStop(long frame) const;
    InputFrame NextInput(const InputFrame& fromWindow, Vec2 screenPx);
    void WatchSaving(GameLoop& loop);
    int FinishSaving();

    Runtime& runtime_;
    const GameOptions& options_;
    std::ostream& out_;
    std::ostream& err_;
    AllocationCounting allocations_;
    std::unique_ptr<SqliteSettingsStore> settings_;
    std::unique_ptr<FileEventAnalytics> events_;
    std::unique_ptr<FileProgressionAnalytics> progression_;
    std::unique_ptr<Haptics> haptics_;
    TypeRegistry types_;
    std::optional<JoystickScript> script_;
    // At most one of the two bots is set, and NextInput prefers either to the script.
    std::optional<Autoplay> bot_;
    std::optional<GuidedAutoplay> guidedBot_;
    std::optional<StickRecording> recording_;
    std::optional<MinuteLog> minuteLog_;
    std::string startScene_;
    WinWatch winWatch_;
    KillTally kills_;
    // The initializers here and for `cameras_` read `options_` and `runtime_`, so those must stay
    // declared above them.
    std::filesystem::path contentFolder_ = ContentFolder(options_.contentDir);
    CameraSystem cameras_{runtime_.world()};
    std::unique_ptr<Window> window_;
    std::unique_ptr<Renderer> renderer_;
    std::unique_ptr<RenderSystem> renderSystem_;
    std::optional<FrameStats> stats_;
    std::optional<UnseenFrames> unseenFrames_;
    std::unique_ptr<SdlAudio> audio_;
    std::optional<FrameStatsOverlay> statsOverlay_;
    std::optional<GameLoop> loop_;
    bool shotRequested_ = false;
    std::optional<double> unsavedSeenAt_;  // game time at which the store first held unsaved values
    double lastRetryAt_ = 0.0;
    bool unsavedReported_ = false;
};

bool Session::SetUpServices(const std::filesystem::path& dataFolder) {
    try {
        // The constructors report failure by throwing. All three run before any is registered, so
        // a failure leaves the service set as it was.
        settings_ = std::make_unique<SqliteSettingsStore>(dataFolder, DeviceStoreOptions());
        events_ = std::make_unique<FileEventAnalytics>(dataFolder);
        progression_ = std::make_unique<FileProgressionAnalytics>(dataFolder);
    } catch (const std::exception& e) {
        err_ << "stackfort: " << e.what() << "\n";
        return false;
    }
    // The set receives plain pointers while the session keeps ownership; TearDown resets the set
    // while the objects are still there.
    ServiceSet& services = runtime_.services();
    services.SetSettings(settings_.get());
    services.SetEvents(events_.get());
    services.SetProgression(progression_.get());
    return true;
}

bool Session::LoadContent(const std::filesystem::path& contentFolder) {
    RegisterGameTypes(types_);
    LoadedContent content = LoadContentFolder(runtime_.world(), contentFolder, types_);
    if (!content.Ok()) {
        // Prints every error found, not just the first, so that content can be mended in one go.
        for (const ContentError& e : content.errors) err_ << e.ToString() << "\n";
        err_ << "stackfort: the content in " << contentFolder.string() << " has " << content.errors.size()
             << " error(s); nothing was started\n";
        return false;
    }
    startScene_ = content.startScene;  // sound content names one of its scenes
    return true;
}

// Asked before each frame with the number of frames already played: with --frames 3, frames 0, 1
// and 2 run and the answer at 3 is true, while --frames 0 plays none. If --until is given too,
// whichever is met first ends the run.
bool Session::ShouldStop(long frame) const {
    if (options_.frames && frame >= *options_.frames) return true;
    switch (options_.until.kind) {
        case StopCondition::Kind::Never: return false;
        case StopCondition::Kind::Win: return winWatch_.won;
        // Measured on the game's clock, so a headless run reaches it sooner than real time would.
        case StopCondition::Kind::Seconds: return Clock::Now() >= options_.until.value;
        case StopCondition::Kind::Frames: return static_cast<double>(frame) >= options_.until.value;
    }
    return false;
}

// Decides who moves the stick this frame: a bot, else the guided bot, else the script, else the
// player. Only `move` and the drawn joystick are replaced; the rest of the window's input passes
// through.
InputFrame Session::NextInput(const InputFrame& fromWindow, Vec2 screenPx) {
    InputFrame input = fromWindow;
    if (bot_)
        input.move = bot_->Steer(Clock::Now());
    else if (guidedBot_)
        input.move = guidedBot_->Steer(Clock::Now(), screenPx);
    else if (script_)
        input.move = script_->StickAt(Clock::Now());
    // Sampled after the choice above, so the recording holds what the game was given, whoever
    // steered.
    if (recording_) recording_->Sample(Clock::Now(), input.move);
    if (!bot_ && !guidedBot_ && !script_) return input;
    // Show the stick the way a thumb would hold it, low in the middle of the screen.
    const float radius = screenPx.y * 0.06f;
    // At 540 x 960 the radius is 57.6 and the origin (270, 768), so a full push to the right puts
    // the knob at (327.6, 768). The y part is subtracted because screen y grows downwards.
    input.joystick = {
        .active = glm::length(input.move) > 0.0f,
        .origin = {screenPx.x * 0.5f, screenPx.y * 0.8f},
        .knob = {screenPx.x * 0.5f + input.move.x * radius, screenPx.y * 0.8f - input.move.y * radius},
        .radius = radius};
    return input;
}

// The store keeps what it cannot write and retries; the player learns of it only if it lasts.
void Session::WatchSaving(GameLoop& loop) {
    const double now = Clock::Now();
    // Everything is written: forget the spell, so that a later failure gets its full grace time
    // and a new warning.
    if (!settings_->UnsavedSince()) {
        unsavedSeenAt_.reset();
        unsavedReported_ = false;
        loop.ShowSaveNotice(false);
        return;
    }
    if (!unsavedSeenAt_) unsavedSeenAt_ = now;
    // Limits retries to one per half second of game time, not one per frame. After a success the
    // notice is taken down by the branch above on the next frame.
    if (now - lastRetryAt_ >= kRetrySeconds) {
        lastRetryAt_ = now;
        if (settings_->RetryNow()) return;
    }
    // With unsaved values first seen at 10.0, the notice comes up at 12.0 if the retries in
    // between have failed.
    if (now - *unsavedSeenAt_ < kUnsavedNoticeSeconds) return;
    loop.ShowSaveNotice(true);
    // The notice is set again each frame, but the log gets one warning per spell.
    if (unsavedReported_) return;
    unsavedReported_ = true;
    Log(LogLevel::Warning, "progress not saved: %s; playing on and retrying", settings_->LastError().c_str());
}

// A run whose last write failed must not end as a success: its save is behind what was played.
int Session::FinishSaving() {
    if (settings_->RetryNow()) return 0;
    err_ << "stackfort: progress not saved: " << settings_->LastError()
         << "; free some space or fix the data folder, then play again\n";
    return 1;
}

// The session as it goes: what the command line asks for, the saves and the content, the screen, the level,
// its frames, the report of how it ended, and the teardown that saves what the level held.
int Session::Run() {
    // Comes first so that a request that cannot be met is refused before the data folder, the
    // content or a window is touched.
    if (const int refused = OpenInputsAndOutputs(); refused != 0) return refused;
    // A file-size limit then fails the write (and the store keeps the value) instead of killing the game.
    std::signal(SIGXFSZ, SIG_IGN);
    const auto dataFolder = DataFolder(options_, err_);
    if (!dataFolder || !SetUpServices(*dataFolder)) return 1;
    if (!LoadContent(contentFolder_)) return 1;
    // The bot that spends the coins finds the campaign the content holds.
    if (options_.autoplay && options_.guided)
        guidedBot_.emplace();
    else if (options_.autoplay)
        bot_.emplace(FindProgression(runtime_.world()));
    // Seeded before the level loads, so that random numbers drawn while loading follow from the
    // seed as well.
    Random::Seed(options_.seed);
    if (!OpenScreen()) return 1;
    StartLevel();
    PlayFrames();
    const bool outputsWritten = Report();
    TearDown();
    // Must follow TearDown, whose world reset may hand the store its last values.
    const int saved = FinishSaving();
    // Any failure makes the exit status 1, even if the game itself was played to its end.
    return saved != 0 ? saved : (outputsWritten ? 0 : 1);
}

// The joystick script, the recording and the minute log; 0, or the exit status of a refusal.
int Session::OpenInputsAndOutputs() {
    if (!options_.script.empty()) {
        std::string error;
        script_ = JoystickScript::Load(options_.script, error);
        if (!script_) {
            err_ << "stackfort: " << error << "\n";
            return 2;
        }
    }
    if (!options_.record.empty()) {
        std::string error;
        const std::string header = "stick of a stackfort session, seed " + std::to_string(options_.seed) +
                                   ", content " + contentFolder_.string() +
                                   (options_.headless ? ", headless" : ", in a window");
        // The recorder is created and its file opened in one step, so an unwritable path is found
        // out before the run and not at its end.
        if (!recording_.emplace().Open(options_.record, header, error)) {
            err_ << "stackfort: " << error << "\n";
            return 1;
        }
    }
    if (!options_.minuteLog.empty()) {
        std::string error;
        if (!minuteLog_.emplace().Open(options_.minuteLog, 60.0, error)) {
            err_ << "stackfort: " << error << "\n";
            return 1;
        }
    }
    // A screenshot and the menu both need the renderer, which a headless run does not create.
    if (options_.headless && !options_.screenshot.empty()) {
        err_ << "stackfort: --screenshot needs a window; leave out --headless\n";
        return 2;
    }
    if (options_.headless && !options_.menu.empty()) {
        err_ << "stackfort: --menu needs a window; leave out --headless\n";
        return 2;
    }
    return 0;
}

// The camera rig, and unless headless the window, its renderer and haptics; the frame stats when asked.
bool Session::OpenScreen() {
    World& world = runtime_.world();
    // Headless runs frame the fight for the screen they would have had, so both play alike.
    cameras_.SetViewAspect(static_cast<float>(options_.width) /
                           static_cast<float>(std::max(options_.height, 1)));
    if (!options_.headless) {
        // Built in the order of need: the renderer takes the window, and the render system takes
        // both.
        try {
            window_ =
                std::make_unique<Window>(WindowConfig{.width = options_.width, .height = options_.height});
            renderer_ = std::make_unique<Renderer>(*window_);
            renderSystem_ = std::make_unique<RenderSystem>(world, *window_, *renderer_, contentFolder_);
        } catch (const RenderError& e) {
            err_ << "stackfort: " << e.what() << " (run with --headless to play without a window)\n";
            return false;
        }
        world.AddSubsystem(cameras_);
        world.AddSubsystem(*renderSystem_);
        world.SetStatsSection(*renderSystem_, FrameSection::RenderDraw);
        haptics_ = std::make_unique<SdlHaptics>();
    } else {
        world.AddSubsystem(cameras_);
        // The loop takes haptics by reference, so a headless run needs an object here too.
        haptics_ = std::make_unique<NullHaptics>();
    }
    world.SetStatsSection(cameras_, FrameSection::Camera);
    if (options_.stats) {
        // The counter may be null; the stats then report that allocations are not counted, and the
        // table shows dashes.
        stats_.emplace(allocations_.count);
        stats_->SetSettleSeconds(1.0);  // a level's first second fills pools and copies templates first
        world.SetFrameStats(&*stats_);
        // Without a render system this subsystem builds the frames at the size asked for, so the
        // RenderBuild row has something to measure.
        if (!renderSystem_) {
            unseenFrames_.emplace(
                world, Vec2{static_cast<float>(options_.width), static_cast<float>(options_.height)});
            world.AddSubsystem(*unseenFrames_);
            world.SetStatsSection(*unseenFrames_, FrameSection::RenderBuild);
        }
    }
    return true;
}

// The start scene, watched for the win, with the speakers (none headless) and the frame loop.
void Session::StartLevel() {
    World& world = runtime_.world();
    world.LoadSceneNow(startScene_);
    // The listener holds a pointer to `winWatch_`, which is why TearDown takes it off again.
    if (auto* vault = world.FindAssetOfType<GameVaultManager>())
        vault->OnPlayerWin.AddListener<&WinWatch::OnWin>(&winWatch_);
    // Stays null in a headless run, as does the render system; the loop receives both as pointers
    // for that reason. The volumes start from the saved settings.
    if (!options_.headless)
        audio_ = std::make_unique<SdlAudio>(contentFolder_ / "sounds", contentFolder_ / "music",
                                            AudioVolumes(LoadGameSettings(*settings_)));
    GameLoop& loop = loop_.emplace(world, cameras_, renderSystem_.get(), *settings_, *haptics_, audio_.get());
    // The overlay needs all three: statistics, a window to draw in and a debug build.
    if (stats_ && renderSystem_ && Display::IsDebugBuild())
        loop.ShowFrameStats(&statsOverlay_.emplace(*stats_));
}

// Plays until a stop condition holds or the loop's Poll returns nothing. Each round opens the menu
// if asked, polls, chooses the input, advances the game by `delta`, looks after unsaved values
// and, in a window, waits out the rest of the frame.
void Session::PlayFrames() {
    using SteadyClock = std::chrono::steady_clock;
    GameLoop& loop = *loop_;
    auto last = SteadyClock::now();
    for (long frame = 0; !ShouldStop(frame); ++frame) {
        const auto frameStart = SteadyClock::now();
        // With --frames 5 this is true at frame 4. Without --frames the last frame cannot be known
        // ahead, so it stays false.
        const bool lastFrame = options_.frames && frame + 1 >= *options_.frames;
        // Without --frames the page is opened anew each frame, so it stays up for the whole run.
        if (!options_.menu.empty() && (lastFrame || !options_.frames))
            loop.Menu().Open(MenuPageNamed(options_.menu));
        const std::optional<InputFrame> fromWindow = loop.Poll();
        // Leaves the loop but not the session: the report and the saving still follow.
        if (!fromWindow) break;
        // Read each frame, so a window that changes size is followed; a headless run uses the size
        // from the command line.
        const Int2 drawable = window_ ? window_->DrawableSize() : Int2{options_.width, options_.height};
        const InputFrame input =
            NextInput(*fromWindow, Vec2{static_cast<float>(drawable.x), static_cast<float>(drawable.y)});

        float delta = kHeadlessFrameSeconds;
        if (renderSystem_) {
            // Has to be asked for before Advance, which plays the frame that is to be captured.
            if (lastFrame && !options_.screenshot.empty()) {
                renderSystem_->RequestScreenshot(options_.screenshot);
                shotRequested_ = true;
            }
            const auto now = SteadyClock::now();
            // A hitch of 0.25 seconds counts as 0.1. `last` still moves to the present, so the
            // rest is dropped and not made up in later frames.
            delta = std::min(std::chrono::duration<float>(now - last).count(), kLongestFrameSeconds);
            last = now;
            // No earlier frame exists to measure from, so the first one gets a regular step.
            if (frame == 0) delta = kHeadlessFrameSeconds;
        }
        loop.Advance(input, delta);
        WatchSaving(loop);
        // Taken before the wait below, so the time spent holding the frame cap is not logged as
        // work.
        if (minuteLog_)
            minuteLog_->Add(std::chrono::duration<double>(SteadyClock::now() - frameStart).count());

        if (renderSystem_) {
            // The frame cap holds the pace where vertical sync is off or the driver ignores it.
            const auto budget = std::chrono::duration<double>(1.0 / loop.FrameCap());
            // `last` marks when this frame's delta was taken: at a cap of 60 the budget is about
            // 16.7 ms, and 10 ms of work leave about 6.7 ms to wait. Headless runs skip this and
            // go as fast as they can.
            WaitForNextFrame(budget - (SteadyClock::now() - last));
        }
    }
}

// The summary, the frame stats and the hash; false when an output asked for was not written, which fails the
// run after the summary and the saves.
bool Session::Report() {
    World& world = runtime_.world();
    if (minuteLog_) minuteLog_->Finish();
    RunSummary summary = SummarizeRun(kills_.Kills());
    if (options_.hash) summary.stateHash = StateHash();
    out_ << (options_.json ? SummaryJson(summary) : SummaryLine(summary)) << "\n";
    if (stats_) {
        // Detaches the statistics and the frame builder from the world before the table is made,
        // so the world no longer refers to them.
        world.SetFrameStats(nullptr);
        if (unseenFrames_) world.RemoveSubsystem(*unseenFrames_);
        out_ << FrameStatsTable(*stats_, unseenFrames_ ? "no window: frames built, not drawn" : "",
                                allocations_.unavailable);
    }
    // As JSON the hash is part of the summary object; otherwise it gets a line of its own.
    if (summary.stateHash && !options_.json) out_ << StateHashLine(*summary.stateHash) << "\n";
    bool outputsWritten = true;
    if (recording_ && !recording_->Ok()) {
        err_ << "stackfort: the recording " << options_.record
             << " could not be written whole: " << recording_->Failure() << "\n";
        outputsWritten = false;
    }
    // Covers a run without --frames as well as one that ended early, by a win for instance. A
    // request that was made but failed is reported by the next branch.
    if (!options_.screenshot.empty() && !shotRequested_) {
        err_ << "stackfort: no screenshot written to " << options_.screenshot
             << ": it is taken in the last of --frames N, and the run ended before\n";
        outputsWritten = false;
    } else if (renderSystem_ && !renderSystem_->ScreenshotError().empty()) {
        err_ << "stackfort: " << renderSystem_->ScreenshotError() << "\n";
        outputsWritten = false;
    }
    return outputsWritten;
}

void Session::TearDown() {
    World& world = runtime_.world();
    // Done before the world is reset, while the vault can still be found.
    if (auto* vault = world.FindAssetOfType<GameVaultManager>())
        vault->OnPlayerWin.RemoveListener<&WinWatch::OnWin>(&winWatch_);
    loop_.reset();  // its sound cues listen to the vault, which the reset takes away
    world.Reset();  // teardown hooks save what the level held
    // The session owns these subsystems and the world outlives it, so the world has to let go of
    // them here.
    if (renderSystem_) world.RemoveSubsystem(*renderSystem_);
    world.RemoveSubsystem(cameras_);
    // Comes after the world reset, because saving hooks need the services. The store itself lives
    // on in `settings_` for FinishSaving.
    runtime_.services().Reset();
}

}  // namespace

// Returns the exit status of the process: 0 for success, and from the code here 1 when something
// failed and 2 when the request was refused. The tools return a status of their own.
int RunGameCommand(const Command& command, std::ostream& out, std::ostream& err,
                   const AllocationCounting& allocations) {
    switch (command.kind) {
        case Command::Kind::Help: out << UsageText(); return 0;
        case Command::Kind::Save: {
            const auto folder = DataFolder(command.options, err);
            if (!folder) return 1;
            Runtime runtime;
            return RunSaveTool(runtime.world(), command.rest, *folder, out, err);
        }
        case Command::Kind::ContentCheck: {
            if (command.rest.size() > 1) {
                err << "stackfort: content check takes at most one folder\n";
                return 2;
            }
            TypeRegistry types;
            RegisterGameTypes(types);
            Runtime runtime;
            // A folder named after `content check` is taken as it stands; without one the content
            // folder of the options or the default is checked.
            const std::filesystem::path dir = command.rest.empty() ? ContentFolder(command.options.contentDir)
                                                                   : std::filesystem::path(command.rest[0]);
            return RunContentCheck(runtime.world(), dir, types, out, err);
        }
        case Command::Kind::Playtest:
            return RunPlaytest(command.playtest, ContentFolder(command.playtest.contentDir), out, err);
        case Command::Kind::Play: {
            Runtime runtime;
            // The session is a temporary that ends with this statement, ahead of the `runtime` it
            // refers to.
            return Session(runtime, command.options, out, err, allocations).Run();
        }
    }
    return 2;
}

}  // namespace sf
