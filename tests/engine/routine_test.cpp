/*
 * Starts coroutines on a component and steps the world to see when they resume and when their
 * frames are destroyed. The routines report through the host's log or through pointers to a test's
 * local counters. Routines that never finish must therefore be stopped, or lose their owner,
 * before those counters go out of scope.
 */
#include "platform/clock.h"
#include "platform/scene.h"
#include "world_fixture.h"

#include <gmock/gmock.h>

namespace sf::test {
namespace {

using ::testing::ElementsAre;

struct Host : Component {
    std::vector<std::string> log;
    void Tick(float) override { log.push_back("tick"); }
    void PhysicsTick(float) override { log.push_back("physics"); }
};

/// Counts frames destroyed without running to their end.
struct FrameGuard {
    int* destroyed;
    ~FrameGuard() { ++*destroyed; }
};

Routine WaitThenLog(Host& host, float seconds, double* resumedAt) {
    host.log.push_back("begin");
    co_await WaitForSeconds{seconds};
    *resumedAt = Clock::Now();
    host.log.push_back("resumed");
}

Routine PhysicsThenFrame(Host& host) {
    co_await WaitForPhysicsTick{};
    host.log.push_back("after-physics");
    co_await WaitForFrame{};
    host.log.push_back("after-frame");
}

// Has no way out of its loop, so the guard's destructor runs when the suspended frame is destroyed
// from outside.
Routine Forever(int* destroyed, int* steps) {
    FrameGuard guard{destroyed};
    for (;;) {
        ++*steps;
        co_await WaitForFrame{};
    }
}

class RoutineTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        // With frames of 0.1 s this gives one physics step per frame, so the order in the log is
        // definite.
        world().SetFrameSettings({.fixedStepSeconds = 0.1f});
        host = &CreateObject("host").AddComponent<Host>();
    }
    Host* host = nullptr;
};

TEST_F(RoutineTest, RunsAtOnceUntilItsFirstWaitThenResumesWhenTheClockHasPassed) {
    double resumedAt = -1.0;
    // A wait of 0.25 s ends between the frames at 0.2 and 0.3 s, so the routine resumes in the
    // latter.
    RoutineHandle h = host->StartRoutine(WaitThenLog(*host, 0.25f, &resumedAt));
    EXPECT_THAT(host->log, ElementsAre("begin"));
    EXPECT_TRUE(world().Routines().IsRunning(h));
    Frames(2, 0.1f);  // t = 0.2
    EXPECT_EQ(resumedAt, -1.0);
    Frame(0.1f);  // t = 0.3: due, resumed after this frame's ticks
    EXPECT_NEAR(resumedAt, 0.3, 1e-6);
    EXPECT_EQ(host->log.back(), "resumed");
    EXPECT_FALSE(world().Routines().IsRunning(h));
}

TEST_F(RoutineTest, PhysicsWaitsResumeInsideThePhysicsTickAndFrameWaitsAfterTicks) {
    Frame(0.1f);  // host started
    host->log.clear();
    (void)host->StartRoutine(PhysicsThenFrame(*host));
    Frame(0.1f);
    EXPECT_THAT(host->log, ElementsAre("physics", "after-physics", "tick", "after-frame"));
}

TEST_F(RoutineTest, StoppingByHandleAndDestroyingTheOwnerEndTheRoutine) {
    int destroyed = 0, steps = 0;
    RoutineHandle h = host->StartRoutine(Forever(&destroyed, &steps));
    Frames(3);
    // One step at the start plus one for each of the three frames.
    EXPECT_EQ(steps, 4);
    host->StopRoutine(h);
    // Stopping also clears the handle passed in.
    EXPECT_FALSE(h);
    EXPECT_EQ(destroyed, 1);
    Frames(2);
    EXPECT_EQ(steps, 4);

    (void)host->StartRoutine(Forever(&destroyed, &steps));
    (void)host->StartRoutine(Forever(&destroyed, &steps));
    Destroy(*host);
    Frame();
    // One from the stopped routine and two from those that ended with their owner.
    EXPECT_EQ(destroyed, 3);
    EXPECT_EQ(world().Routines().RunningCount(), 0u);
}

TEST_F(RoutineTest, AStaleHandleDoesNotReachTheRoutineThatReusedItsSlot) {
    int destroyed = 0, firstSteps = 0, secondSteps = 0;
    RoutineHandle first = host->StartRoutine(Forever(&destroyed, &firstSteps));
    // Copied beforehand, because StopRoutine clears its argument. The copy shares its index with
    // the second routine, so the index alone cannot tell the two apart.
    const RoutineHandle stale = first;
    host->StopRoutine(first);
    const RoutineHandle second = host->StartRoutine(Forever(&destroyed, &secondSteps));
    ASSERT_EQ(second.index, stale.index) << "the ended routine's slot is reused";

    world().Routines().Stop(stale);
    EXPECT_FALSE(world().Routines().IsRunning(stale));
    EXPECT_TRUE(world().Routines().IsRunning(second));
    Frames(2);
    EXPECT_EQ(secondSteps, 3) << "the new routine goes on";
    EXPECT_EQ(destroyed, 1);
    world().Routines().Stop(second);  // its frame points at this test's counters
    EXPECT_EQ(destroyed, 2);
}

struct SelfStopper : Component {
    RoutineHandle handle;
    int after = 0;
    Routine Run() {
        // StartRoutine runs the body up to this wait before it returns, so only after it has the
        // caller stored the handle that is used next.
        co_await WaitForFrame{};
        // The coroutine is still executing here, so its frame has to last until it suspends at the
        // next wait, where it ends.
        StopRoutine(handle);
        co_await WaitForFrame{};
        ++after;
    }
};

TEST_F(RoutineTest, ARoutineMayStopItself) {
    auto& s = CreateObject("s").AddComponent<SelfStopper>();
    s.handle = s.StartRoutine(s.Run());
    Frames(3);
    EXPECT_EQ(s.after, 0);
    EXPECT_EQ(world().Routines().RunningCount(), 0u);
}

TEST_F(RoutineTest, AZeroWaitResumesInTheNextFrameNotTheSameOne) {
    int destroyed = 0, steps = 0;
    // The pointers are parameters, not captures: parameters are copied into the coroutine's frame,
    // while captures would stay in the lambda object.
    auto zero = [](int* d, int* s) -> Routine {
        FrameGuard guard{d};
        for (;;) {
            ++*s;
            co_await WaitForSeconds{0.0f};
        }
    };
    RoutineHandle h = host->StartRoutine(zero(&destroyed, &steps));
    Frames(5);
    // The first step plus one per frame. Resuming a zero wait within the same frame would loop
    // without end.
    EXPECT_EQ(steps, 6);
    host->StopRoutine(h);  // its frame points at this test's counters
    EXPECT_EQ(destroyed, 1);
}

}  // namespace
}  // namespace sf::test
