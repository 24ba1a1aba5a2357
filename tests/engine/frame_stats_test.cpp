#include "engine/frame_stats.h"
#include "platform/routine.h"
#include "platform/scene.h"
#include "world_fixture.h"

#include <gtest/gtest.h>

namespace sf::test {
namespace {

// The stats read a clock and an allocation counter that the scene's parts advance by known amounts.
uint64_t g_ns = 0;
uint64_t g_allocations = 0;
uint64_t FakeNs() { return g_ns; }
uint64_t FakeAllocations() { return g_allocations; }
void Spend(uint64_t ns, uint64_t allocations) {
    g_ns += ns;
    g_allocations += allocations;
}

struct Costly : Component {
    uint64_t tickNs = 0;
    void Start() override {
        Spend(500, 1);
        StartRoutine(EveryFrame());
    }
    void PhysicsTick(float) override { Spend(200, 2); }
    void Tick(float) override { Spend(tickNs, 3); }
    Routine EveryFrame() {
        for (;;) {
            co_await WaitForFrame{};
            Spend(400, 9);
        }
    }
};

struct Doomed : Component {
    void OnTeardown() override { Spend(900, 4); }
};

// A camera-like and a renderer-like subsystem; the renderer times its frame build as a section of its own.
struct Stage : Subsystem {
    World* world = nullptr;
    void LateFrame(float) override { Spend(300, 5); }
    void Render() override {
        Spend(100, 6);
        {
            FrameStats::Scope build(world->Stats(), FrameSection::RenderBuild);
            Spend(700, 7);
        }
        Spend(100, 0);
    }
};

struct Unnamed : Subsystem {
    void LateFrame(float) override { Spend(50, 8); }
};

class FrameStatsTest : public WorldTest {
protected:
    void SetUp() override {
        g_ns = 1'000'000;
        g_allocations = 0;
        world().SetFrameSettings({.fixedStepSeconds = 1.0f / 60.0f});
        stage.world = &world();
        world().AddSubsystem(stage);
        world().AddSubsystem(unnamed);
        world().SetStatsSection(stage, FrameSection::Camera);
    }
    void TearDown() override {
        world().SetFrameStats(nullptr);
        world().RemoveSubsystem(unnamed);
        world().RemoveSubsystem(stage);
        WorldTest::TearDown();
    }

    Stage stage;
    Unnamed unnamed;
    FrameStats stats{&FakeAllocations, &FakeNs};
};

constexpr double kMs = 1e-6;  // per nanosecond

TEST_F(FrameStatsTest, EachSectionGetsItsOwnTimeAndAllocationsAndTogetherTheyMakeTheFrame) {
    // LateFrame and Render of one subsystem share its section; here the stage plays the renderer.
    world().SetStatsSection(stage, FrameSection::RenderDraw);
    world().SetFrameStats(&stats);
    Costly& costly = CreateObject("costly").AddComponent<Costly>();
    constexpr int kFrames = 100;
    for (int i = 0; i < kFrames; ++i) {
        costly.tickNs = 1000 * static_cast<uint64_t>(i + 1);
        GameObject& doomed = CreateObject("doomed");
        doomed.AddComponent<Doomed>();
        Destroy(doomed);
        Frame();
    }
    // A redraw outside a frame (the paused window) is not counted.
    {
        FrameStats::Scope redraw(world().Stats(), FrameSection::RenderBuild);
        Spend(1'000'000, 100);
    }
    ASSERT_EQ(stats.Frames(), kFrames);

    struct Expected {
        FrameSection section;
        double medianNs, p99Ns, meanNs, allocations;
    };
    // Game ticks: 200 ns of physics tick plus a tick of 1..100 us. The routine started by the start hook
    // resumes in every frame, the first one too.
    const Expected table[] = {
        {FrameSection::Starts, 0, 0, 5, 0.01},
        {FrameSection::Physics, 0, 0, 0, 0},
        {FrameSection::Navigation, 0, 0, 0, 0},
        {FrameSection::GameTicks, 50'200, 99'200, 50'700, 5},
        {FrameSection::Routines, 400, 400, 400, 9},
        {FrameSection::Tweens, 0, 0, 0, 0},
        {FrameSection::Camera, 0, 0, 0, 0},
        {FrameSection::RenderBuild, 700, 700, 700, 7},
        {FrameSection::RenderDraw, 300 + 200, 500, 500, 11},
        {FrameSection::Destruction, 900, 900, 900, 4},
        {FrameSection::SceneLoad, 0, 0, 0, 0},
        {FrameSection::Other, 50, 50, 50, 8},
    };
    double meanSum = 0.0, allocationSum = 0.0;
    for (const Expected& e : table) {
        SCOPED_TRACE(FrameSectionName(e.section));
        const FrameStats::Figures got = stats.Section(e.section);
        // Medians and p99s are histogram buckets about 2% wide; means and allocations are exact.
        EXPECT_NEAR(got.medianMs, e.medianNs * kMs, e.medianNs * kMs * 0.02);
        EXPECT_NEAR(got.p99Ms, e.p99Ns * kMs, e.p99Ns * kMs * 0.02);
        EXPECT_NEAR(got.meanMs, e.meanNs * kMs, 1e-12);
        EXPECT_NEAR(got.allocationsPerFrame, e.allocations, 1e-9);
        meanSum += got.meanMs;
        allocationSum += got.allocationsPerFrame;
    }
    const FrameStats::Figures frame = stats.Frame();
    EXPECT_NEAR(frame.meanMs, meanSum, 1e-9);
    EXPECT_NEAR(frame.allocationsPerFrame, allocationSum, 1e-9);
    // The middle frame: its 50 us of ticks and everything else a frame spends after the first.
    EXPECT_NEAR(frame.medianMs, (50'200 + 400 + 700 + 500 + 900 + 50) * kMs, 52'750 * kMs * 0.02);
    EXPECT_TRUE(stats.CountsAllocations());
}

TEST_F(FrameStatsTest, NamedSubsystemsAreChargedToTheirSectionAndOnlyWhileStatsAreOn) {
    CreateObject("costly").AddComponent<Costly>();
    Frame();  // not timed
    world().SetFrameStats(&stats);
    Frames(10);
    world().SetStatsSection(stage, FrameSection::Navigation);  // renamed: charged there from now on
    Frames(10);
    world().SetFrameStats(nullptr);
    Frames(5);

    EXPECT_EQ(stats.Frames(), 20);
    // Camera: LateFrame 300 + Render's own 200 in the first ten frames.
    EXPECT_NEAR(stats.Section(FrameSection::Camera).meanMs, 250 * kMs, 1e-12);
    EXPECT_NEAR(stats.Section(FrameSection::Navigation).meanMs, 250 * kMs, 1e-12);
    EXPECT_NEAR(stats.Section(FrameSection::Starts).allocationsPerFrame, 0.0, 1e-12);
    EXPECT_NEAR(stats.Section(FrameSection::Routines).allocationsPerFrame, 9.0, 1e-12);

    world().RemoveSubsystem(stage);  // forgets its section too
    world().AddSubsystem(stage);
    world().SetFrameStats(&stats);
    Frame();
    EXPECT_NEAR(stats.Section(FrameSection::Other).allocationsPerFrame, (20 * 8 + 8 + 5 + 6) / 21.0, 1e-12);
}

// With a settle time, a level's load frame and the frames of its first second stay out of the figures (their
// count is kept), and a later level's start does the same; the maximum is the costliest steady frame.
TEST_F(FrameStatsTest, ALevelsStartStaysOutOfTheFiguresAndTheMaximumIsTheCostliestSteadyFrame) {
    stats.SetSettleSeconds(0.5);
    world().RegisterScene("Costly", [] { CreateObject("costly").AddComponent<Costly>().tickNs = 1'000'000; });
    world().SetFrameStats(&stats);
    ASSERT_TRUE(world().LoadSceneNow("Costly"));  // before any frame, as the game's first level loads
    Frames(30);                                   // half a second at 60 frames a second
    EXPECT_EQ(stats.Frames(), 0);
    EXPECT_EQ(stats.SettlingFrames(), 30);

    FindObjectOfType<Costly>()->tickNs = 2000;
    Frames(10);
    FindObjectOfType<Costly>()->tickNs = 9000;
    Frame();
    FindObjectOfType<Costly>()->tickNs = 2000;
    Frames(9);
    EXPECT_EQ(stats.Frames(), 20);
    EXPECT_NEAR(stats.Section(FrameSection::GameTicks).maxMs, (200 + 9000) * kMs, 1e-12);
    EXPECT_NEAR(stats.Section(FrameSection::GameTicks).medianMs, 2200 * kMs, 2200 * kMs * 0.02);

    LoadScene("Costly");  // at the end of the next frame, which is left out with the 30 after it
    Frames(31);
    EXPECT_EQ(stats.Frames(), 20);
    EXPECT_EQ(stats.SettlingFrames(), 61);
    EXPECT_NEAR(stats.Section(FrameSection::GameTicks).maxMs, (200 + 9000) * kMs, 1e-12)
        << "the new level's costly start is not in the figures";
    Frame();
    EXPECT_EQ(stats.Frames(), 21);
}

}  // namespace
}  // namespace sf::test
