/*
 * Tests when the world calls the hooks of components and when objects really disappear. Logger
 * components write each hook call to a shared journal, frames are stepped by hand, and the journal
 * is compared with the expected order. The tests usually clear the journal between steps, so each
 * comparison covers just the frames since then. Together they show that Awake runs during
 * creation, Start waits for a frame in which the object is active, physics ticks come before
 * ticks, and destruction is carried out when the frame ends.
 */
#include "platform/ref.h"
#include "platform/scene.h"
#include "world_fixture.h"

#include <gmock/gmock.h>

namespace sf::test {
namespace {

using ::testing::ElementsAre;

// Overrides exactly the six hooks whose bits the hook test expects, so overriding another one here
// changes that mask too. The tag tells apart the entries of several loggers in one journal.
struct Logger : Component {
    std::string tag;
    explicit Logger(std::string t = "") : tag(std::move(t)) {}
    void Awake() override { Journal().push_back(tag + ".awake"); }
    void Start() override { Journal().push_back(tag + ".start"); }
    void Tick(float) override { Journal().push_back(tag + ".tick"); }
    void PhysicsTick(float) override { Journal().push_back(tag + ".physics"); }
    void OnDisable() override { Journal().push_back(tag + ".disable"); }
    void OnTeardown() override { Journal().push_back(tag + ".teardown"); }
};

// Inherits the hooks unchanged and differs in its order alone; -10 places it ahead of components
// with the default order 0.
struct EarlyLogger : Logger {
    static constexpr int kExecutionOrder = -10;
    using Logger::Logger;
};

struct TickOnly : Component {
    int ticks = 0;
    void Tick(float) override { ++ticks; }
};

class LifecycleTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        Journal().clear();
        // With this step the tests below get one physics tick from each plain Frame().
        world().SetFrameSettings({.fixedStepSeconds = 1.0f / 60.0f});
    }
};

TEST_F(LifecycleTest, HooksAreKnownPerTypeAndOnlyOverriddenOnesCount) {
    EXPECT_EQ(ComponentTypeOf<TickOnly>().hooks, kHookTick);
    EXPECT_EQ(ComponentTypeOf<Logger>().hooks,
              kHookAwake | kHookStart | kHookTick | kHookPhysicsTick | kHookDisable | kHookTeardown);
    EXPECT_EQ(ComponentTypeOf<EarlyLogger>().executionOrder, -10);
    EXPECT_EQ(ComponentTypeOf<Logger>().executionOrder, 0);
}

TEST_F(LifecycleTest, AwakeRunsInsideCreationAndStartBeforeTheFirstTickInExecutionOrder) {
    CreateObject("late").AddComponent<Logger>("late");
    CreateObject("early").AddComponent<EarlyLogger>("early");
    CreateObject("late2").AddComponent<Logger>("late2");
    EXPECT_THAT(Journal(), ElementsAre("late.awake", "early.awake", "late2.awake"));
    Journal().clear();

    Frame();
    EXPECT_THAT(Journal(),
                ElementsAre("early.start", "late.start", "late2.start",  // starts by order, then creation
                            "early.physics", "late.physics", "late2.physics",  // one fixed step
                            "early.tick", "late.tick", "late2.tick"));
}

TEST_F(LifecycleTest, StartWaitsUntilTheObjectIsActiveAndDisableRunsWhenItStops) {
    GameObject& parent = CreateObject("parent");
    GameObject& child = CreateObject("child", &parent.transform());
    child.AddComponent<Logger>("c");
    parent.SetActive(false);
    // OnDisable runs although Start never did, because the object was switched off before its
    // first frame.
    EXPECT_THAT(Journal(), ElementsAre("c.awake", "c.disable"));
    Journal().clear();

    Frames(3);
    EXPECT_TRUE(Journal().empty());
    EXPECT_FALSE(child.ActiveInHierarchy());

    parent.SetActive(true);
    Frame();
    // Awake is not repeated on activation; the Start that was held back comes first, then the
    // usual ticks.
    EXPECT_THAT(Journal(), ElementsAre("c.start", "c.physics", "c.tick"));
}

TEST_F(LifecycleTest, DisabledComponentDoesNotTickButItsNeighboursDo) {
    GameObject& object = CreateObject("o");
    auto& off = object.AddComponent<TickOnly>();
    auto& on = object.AddComponent<TickOnly>();
    Frame();
    off.SetEnabled(false);
    Frames(2);
    // Both tick once in the first frame. The two frames after that count for the enabled one
    // alone, which gives 1 and 3.
    EXPECT_EQ(off.ticks, 1);
    EXPECT_EQ(on.ticks, 3);
}

// Creates its object from inside a tick, once, so the new component appears while the world is
// going through its tick lists.
struct Spawner : Component {
    bool spawned = false;
    void Tick(float) override {
        if (spawned) return;
        spawned = true;
        CreateObject("spawned").AddComponent<Logger>("s");
    }
};

TEST_F(LifecycleTest, ObjectCreatedDuringATickStartsInTheNextFrame) {
    CreateObject("spawner").AddComponent<Spawner>();
    Frame();
    // Awake ran inside the creation call, but Start and both ticks are left for the next frame.
    EXPECT_THAT(Journal(), ElementsAre("s.awake"));
    Journal().clear();
    Frame();
    EXPECT_THAT(Journal(), ElementsAre("s.start", "s.physics", "s.tick"));
}

struct Destroyer : Component {
    Ref<GameObject> victim;
    void Tick(float) override {
        // The victim is unset in the first frame and expired after its destruction, so the
        // reference is tested before it is dereferenced.
        if (victim) Destroy(*victim);
    }
};

struct Observer : Component {
    static constexpr int kExecutionOrder = 10;  // ticks after the destroyer in the same frame
    Ref<GameObject> watched;
    std::vector<bool> seen;
    void Tick(float) override { seen.push_back(static_cast<bool>(watched)); }
};

TEST_F(LifecycleTest, DestructionTakesEffectAtTheEndOfTheFrame) {
    GameObject& victim = CreateObject("victim");
    victim.AddComponent<Logger>("v");
    CreateObject("child", &victim.transform()).AddComponent<Logger>("vc");
    GameObject& destroyer = CreateObject("destroyer");
    auto& d = destroyer.AddComponent<Destroyer>();
    auto& o = CreateObject("observer").AddComponent<Observer>();
    o.watched = victim;
    Frame();  // starts only... and the first tick, in which nothing is destroyed yet
    d.victim = victim;
    Journal().clear();

    Frame();
    EXPECT_THAT(o.seen, ElementsAre(true, true));  // still there later in the frame of the destroy call
    EXPECT_FALSE(o.watched);                       // gone once the frame ended
    // The victim and its child still tick in this frame. Both are then disabled, parent first,
    // before either is torn down.
    EXPECT_THAT(Journal(), ElementsAre("v.physics", "vc.physics", "v.tick", "vc.tick", "v.disable",
                                       "vc.disable", "v.teardown", "vc.teardown"));
    Frame();
    EXPECT_THAT(o.seen, ElementsAre(true, true, false));
}

TEST_F(LifecycleTest, DestructionsInWavesStopExactlyTheDestroyedAndKeepTheRestInOrder) {
    // Each wave leaves holes at other places of the lists (first, middle, last, neighbours), so a place
    // renumbered wrongly after one compaction nulls the wrong component in a later one.
    std::vector<GameObject*> objects;
    for (int i = 0; i < 8; ++i) {
        objects.push_back(&CreateObject(std::to_string(i)));
        objects.back()->AddComponent<Logger>(std::to_string(i));
    }
    Frame();
    std::vector<std::string> alive{"0", "1", "2", "3", "4", "5", "6", "7"};
    // The survivors after the waves are 0 1 2 4 5 6 7, then 1 2 4 5 6, then 1 2 6, then 2 6.
    for (const std::vector<int>& wave : std::vector<std::vector<int>>{{3}, {7, 0}, {4, 5}, {1}}) {
        for (int i : wave) {
            Destroy(*objects[static_cast<std::size_t>(i)]);
            std::erase(alive, std::to_string(i));
        }
        // This frame carries out the destruction and logs the last calls of the dying objects;
        // clearing the journal afterwards leaves a frame of survivors to compare.
        Frame();
        Journal().clear();
        Frame();
        std::vector<std::string> expected;
        // The hook is the outer loop because every physics tick of a frame comes before its first
        // plain tick.
        for (const std::string_view hook : {".physics", ".tick"})
            for (const std::string& tag : alive) expected.push_back(std::string(tag).append(hook));
        EXPECT_EQ(Journal(), expected) << "after destroying " << wave.front();
        std::vector<std::string> found;
        for (Logger* logger : FindObjectsOfType<Logger>()) found.push_back(logger->tag);
        EXPECT_EQ(found, alive);
    }
}

TEST_F(LifecycleTest, ATreeOnItsWayOutSaysSoUntilTheFrameEnds) {
    GameObject& parent = CreateObject("parent");
    GameObject& child = CreateObject("child", &parent.transform());
    GameObject& grandchild = CreateObject("grandchild", &child.transform());
    // The request is made on the root alone, yet both levels below report it at once, while
    // references to them stay valid until the frame is over.
    Destroy(parent);
    EXPECT_TRUE(child.IsDestroyRequested());
    EXPECT_TRUE(grandchild.IsDestroyRequested());
    Ref<GameObject> ref = grandchild;
    EXPECT_TRUE(ref);
    Frame();
    EXPECT_FALSE(ref);
}

TEST_F(LifecycleTest, DelayedDestructionWaitsForItsTime) {
    GameObject& object = CreateObject("o");
    Ref<GameObject> ref = object;
    Destroy(object, 0.1f);
    // Five frames make 0.05 s, well short of the delay of 0.1 s; six more make 0.11 s, just past
    // it. The margins keep float rounding from deciding the result.
    Frames(5, 0.01f);
    EXPECT_TRUE(ref);
    Frames(6, 0.01f);
    EXPECT_FALSE(ref);
}

TEST_F(LifecycleTest, ReferencesToAReusedSlotStayExpired) {
    GameObject& first = CreateObject("first");
    Ref<GameObject> old = first;
    Destroy(first);
    Frame();
    GameObject& second = CreateObject("second");  // takes the freed slot
    // The equal index makes the test meaningful: the old reference must be expired because of its
    // generation, not because the slot is empty.
    EXPECT_EQ(second.Id().index, old.Id().index);
    EXPECT_FALSE(old);
    EXPECT_EQ(old.Get(), nullptr);
}

struct Pausable : Component {
    std::vector<bool> changes;
    void OnPauseChange(bool paused) override { changes.push_back(paused); }
};

TEST_F(LifecycleTest, PauseChangeReachesActiveComponents) {
    auto& active = CreateObject("a").AddComponent<Pausable>();
    GameObject& hidden = CreateObject("h");
    auto& inactive = hidden.AddComponent<Pausable>();
    // Switched off before the pause, so neither the pause nor the resume may reach it.
    hidden.SetActive(false);
    world().SetPaused(true);
    world().SetPaused(false);
    EXPECT_THAT(active.changes, ElementsAre(true, false));
    EXPECT_TRUE(inactive.changes.empty());
}

TEST_F(LifecycleTest, PhysicsTicksFollowTheFixedStepAcrossFrames) {
    world().SetFrameSettings({.fixedStepSeconds = 0.02f});
    CreateObject("o").AddComponent<Logger>("l");
    Journal().clear();
    Frame(0.05f);   // 2 steps, 0.01 carried
    Frame(0.01f);   // 1 step
    Frame(0.005f);  // none
    const auto physics = std::count(Journal().begin(), Journal().end(), "l.physics");
    // The frames add up to 0.065 s, which holds three whole steps of 0.02 s.
    EXPECT_EQ(physics, 3);
}

}  // namespace
}  // namespace sf::test
