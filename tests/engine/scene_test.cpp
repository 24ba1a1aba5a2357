/*
 * Exercises the life of objects in a world: copying templates, reusing released objects,
 * prewarming, destroying, finding by type and changing scenes. Small probe components record what
 * happened to them in fields or in the shared journal, and the tests step frames and read those
 * records. Destroy and LoadScene take effect during a frame, so a Frame() call stands between such
 * a request and the check of its result. Several tests also read an allocation counter before and
 * after a steady stretch, to show that memory is reused.
 */
#include "platform/scene.h"
#include "allocation_counter.h"
#include "platform/clock.h"
#include "platform/event.h"
#include "platform/object_memory.h"
#include "platform/ref.h"
#include "platform/sanitizers.h"
#include "world_fixture.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <array>

namespace sf::test {
namespace {

using ::testing::ElementsAre;

struct Part : Component {
    int value = 0;
    bool awoke = false;
    int ticks = 0;
    void Awake() override { awoke = true; }
    void Tick(float) override { ++ticks; }
};

// Holds each kind of reference that copying has to deal with: to an object, to a component in the
// same tree, to something outside it, and to a mix of both in a vector.
struct Links : Component {
    Ref<GameObject> child;
    Ref<Part> ownPart;
    Ref<Part> outside;
    std::vector<Ref<Part>> parts;
};

struct Counter : Asset {
    int loads = 0;
};

// Counts its starts in an asset, because the asset outlives the scene that the probe belongs to.
struct SceneProbe : Component {
    Counter* counter = nullptr;
    void Start() override { ++counter->loads; }
    void OnTeardown() override { Journal().push_back(gameObject().Name() + ".teardown"); }
};

class SceneTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        // Emptied for each test, since the checks compare the whole journal.
        Journal().clear();
    }
};

// A reference to something inside the template must lead to its counterpart in the copy, while one
// to something outside must keep its target. The links are tested one by one and inside a vector.
TEST_F(SceneTest, ACopysReferencesIntoItsTemplatePointIntoTheCopy) {
    auto& external = CreateObject("external").AddComponent<Part>();
    GameObject& pattern = world().CreateTemplate("enemy");
    GameObject& child = world().CreateTemplate("bar", &pattern.transform());
    child.transform().SetLocalPosition({0, 2, 0});
    auto& part = child.AddComponent<Part>();
    part.value = 7;
    auto& links = pattern.AddComponent<Links>();
    links.child = child;
    links.ownPart = part;
    links.outside = external;
    links.parts = {Ref<Part>(part), Ref<Part>(external)};
    EXPECT_FALSE(part.awoke);  // templates never run

    // Given a component, Instantiate copies the whole object tree and returns the matching
    // component of the copy.
    auto& copy = Instantiate(links, {10, 0, 0}, kIdentity);
    ASSERT_NE(&copy, &links);
    GameObject* copiedChild = copy.child.Get();
    ASSERT_NE(copiedChild, nullptr);
    EXPECT_NE(copiedChild, &child);
    EXPECT_EQ(copiedChild->transform().Parent(), &copy.transform());
    // The copy's position of (10, 0, 0) plus the child's local offset of (0, 2, 0).
    EXPECT_EQ(copiedChild->transform().Position(), Vec3(10, 2, 0));
    ASSERT_NE(copy.ownPart.Get(), nullptr);
    EXPECT_EQ(copy.ownPart.Get(), copiedChild->GetComponent<Part>());
    EXPECT_EQ(copy.ownPart->value, 7);
    EXPECT_TRUE(copy.ownPart->awoke);  // awake ran inside the Instantiate call
    EXPECT_EQ(copy.outside.Get(), &external);
    EXPECT_EQ(copy.parts[0].Get(), copy.ownPart.Get());
    EXPECT_EQ(copy.parts[1].Get(), &external);

    Frames(2);
    EXPECT_EQ(copy.ownPart->ticks, 2);
    EXPECT_EQ(part.ticks, 0);
}

// Released objects are kept for reuse: whatever a destroyed object went through, what is made after it
// starts as a new object would.
TEST_F(SceneTest, ObjectsMadeAfterOthersWereDestroyedStartAfresh) {
    GameObject& pattern = world().CreateTemplate("pattern");
    pattern.SetLayer(3);
    pattern.AddComponent<Part>().value = 5;
    GameObject& partTemplate = world().CreateTemplate("part", &pattern.transform());
    partTemplate.transform().SetLocalPosition({0, 2, 0});
    partTemplate.AddComponent<Part>().value = 7;

    GameObject& first = Instantiate(pattern, {5, 0, 0}, kIdentity);
    Frame();
    GameObject& firstPart = first.transform().Children()[0]->gameObject();
    // From here the copy is altered in every way that the checks below look for: values, scale,
    // extra component, extra child, layer and active state.
    firstPart.GetComponent<Part>()->value = 99;
    firstPart.transform().SetLocalScale({3, 3, 3});
    first.AddComponent<Links>();
    CreateObject("extra", &first.transform()).AddComponent<Part>();
    first.SetLayer(9);
    first.SetActive(false);
    const Ref<GameObject> gone(first);
    // Kept apart from the object, as a reused object has to come back under a new id.
    const ObjectId goneId = first.Id();
    Destroy(first);
    Frame();
    ASSERT_EQ(gone.Get(), nullptr);

    GameObject& again = Instantiate(pattern, {1, 0, 0}, kIdentity);
    GameObject& plain = CreateObject("plain");
    EXPECT_NE(again.Id(), goneId);
    EXPECT_EQ(again.Layer(), 3);
    EXPECT_TRUE(again.ActiveSelf());
    EXPECT_TRUE(again.ActiveInHierarchy());
    EXPECT_FALSE(again.IsDestroyRequested());
    // Just the template's Part; the Links added to the first copy must not come along.
    ASSERT_EQ(again.Components().size(), 1u);
    EXPECT_EQ(again.GetComponent<Part>()->value, 5);
    ASSERT_EQ(again.transform().Children().size(), 1u);
    GameObject& againPart = again.transform().Children()[0]->gameObject();
    EXPECT_EQ(againPart.Name(), "part");
    EXPECT_EQ(againPart.transform().LocalScale(), Vec3(1, 1, 1));
    EXPECT_EQ(againPart.transform().Position(), Vec3(1, 2, 0));
    EXPECT_EQ(againPart.GetComponent<Part>()->value, 7);
    EXPECT_TRUE(againPart.GetComponent<Part>()->awoke);

    EXPECT_EQ(plain.Name(), "plain");
    EXPECT_EQ(plain.Layer(), 0);
    EXPECT_TRUE(plain.ActiveInHierarchy());
    EXPECT_TRUE(plain.Components().empty());
    // An object without components must have no hooks left from an earlier use.
    EXPECT_EQ(plain.ComponentHooks(), 0u);
    EXPECT_EQ(plain.transform().Parent(), nullptr);
    EXPECT_TRUE(plain.transform().Children().empty());
    EXPECT_EQ(plain.transform().Position(), Vec3(0, 0, 0));
    EXPECT_EQ(plain.transform().LocalScale(), Vec3(1, 1, 1));

    Frame();
    EXPECT_EQ(againPart.GetComponent<Part>()->ticks, 1) << "started and ticking like any new copy";
}

/// Keeps what World::Instantiated reports, and whether the copy was awake by then.
struct InstantiationLog {
    struct Entry {
        const GameObject* source;
        GameObject* copy;
        bool copyAwake;
    };
    // Looks at the Part on the copy's first child, since the templates used here have none on the
    // root. A copy without children or without that Part is recorded as not awake.
    void OnInstantiated(const GameObject& source, GameObject& copy) {
        const Part* part = copy.transform().Children().empty()
                               ? nullptr
                               : copy.transform().Children()[0]->gameObject().GetComponent<Part>();
        entries.push_back({&source, &copy, part != nullptr && part->awoke});
    }
    std::vector<Entry> entries;
};

TEST_F(SceneTest, EveryInstantiateIsReportedOnceWithItsSourceAndTheAwakeCopy) {
    GameObject& pattern = world().CreateTemplate("pattern");
    world().CreateTemplate("part", &pattern.transform()).AddComponent<Part>();
    InstantiationLog log;
    world().Instantiated.AddListener<&InstantiationLog::OnInstantiated>(&log);

    GameObject& first = Instantiate(pattern, {1, 0, 0}, kIdentity);
    // Copying under another copy must still give one report of its own.
    GameObject& second = InstantiateUnder(pattern, first.transform());
    CreateObject("made, not copied");
    // The log is a local variable, so it has to be taken off the event before it goes away. The
    // copy made next also shows that removal works.
    world().Instantiated.RemoveListener<&InstantiationLog::OnInstantiated>(&log);
    Instantiate(pattern, {2, 0, 0}, kIdentity);

    ASSERT_EQ(log.entries.size(), 2u)
        << "one report per copy (not per object of its tree), none after removal";
    EXPECT_EQ(log.entries[0].source, &pattern);
    EXPECT_EQ(log.entries[0].copy, &first);
    EXPECT_TRUE(log.entries[0].copyAwake);
    EXPECT_EQ(log.entries[1].source, &pattern);
    EXPECT_EQ(log.entries[1].copy, &second);
}

/// Counts its live instances and journals its hooks, to show what Prewarm leaves behind.
struct Tracked : Component {
    static inline int live = 0;
    Tracked() { ++live; }
    // Copies must be counted as well: an implicit copy constructor would leave the count alone
    // while the destructor still lowered it.
    Tracked(const Tracked& other) : Component(other) { ++live; }
    Tracked& operator=(const Tracked&) = delete;
    ~Tracked() override { --live; }
    void Awake() override { Journal().push_back(gameObject().Name() + ".awake"); }
    void Start() override { Journal().push_back(gameObject().Name() + ".start"); }
    void OnTeardown() override { Journal().push_back(gameObject().Name() + ".teardown"); }
};

TEST_F(SceneTest, PrewarmLeavesNothingBehindAndLaterCopiesAreWhole) {
    GameObject& pattern = world().CreateTemplate("shot");
    pattern.AddComponent<Tracked>();
    world().CreateTemplate("trail", &pattern.transform()).AddComponent<Tracked>();
    InstantiationLog log;
    world().Instantiated.AddListener<&InstantiationLog::OnInstantiated>(&log);

    world().Prewarm(pattern, 50);
    // Gives anything that Prewarm might have left active the chance to start and show up in the
    // journal.
    Frames(2);
    EXPECT_EQ(Tracked::live, 2) << "only the template's own";
    EXPECT_TRUE(Journal().empty()) << "no copy woke, started or was torn down";
    EXPECT_TRUE(log.entries.empty());

    GameObject& copy = Instantiate(pattern, {1, 0, 0}, kIdentity);
    Frame();
    // The whole tree wakes first, parent before child, and then starts in the same order.
    EXPECT_THAT(Journal(), ElementsAre("shot.awake", "trail.awake", "shot.start", "trail.start"));
    ASSERT_EQ(copy.transform().Children().size(), 1u);
    EXPECT_EQ(copy.transform().Children()[0]->gameObject().Name(), "trail");
    EXPECT_EQ(copy.transform().Children()[0]->Position(), Vec3(1, 0, 0));
    EXPECT_EQ(log.entries.size(), 1u);
    // Two instances in the template and two in the copy.
    EXPECT_EQ(Tracked::live, 4);
    world().Instantiated.RemoveListener<&InstantiationLog::OnInstantiated>(&log);
}

TEST_F(SceneTest, DestroyingAHostOfObjectsInOneFrameReachesNoHeap) {
    std::array<GameObject*, 500> made{};
    for (GameObject*& object : made) object = &CreateObject("crate");
    // Each frame lasts one physics step, so the world's first step, whose solver takes its room then, falls
    // before the count and the destroying frame is a steady one.
    const float step = world().Settings().fixedStepSeconds;
    Frame(step);
    // Confirms that the counter works, as a difference of zero would otherwise prove nothing.
    ASSERT_TRUE(bench::AllocationCounterIsLive());
    const uint64_t before = bench::AllocationCount();
    for (GameObject* object : made) Destroy(*object);
    Frame(step);
    EXPECT_EQ(bench::AllocationCount() - before, 0u)
        << "the destruction lists, kept objects and free slots got their room as the objects were made";
    EXPECT_EQ(world().ObjectCount(), 0u);
}

TEST_F(SceneTest, AnObjectMadeAndDestroyedEachFrameLeavesTheOthersTickingAndNeedsNoMoreMemory) {
    std::array<Part*, 100> standing{};
    for (Part*& part : standing) part = &CreateObject("post").AddComponent<Part>();
    // The spark is destroyed in the frame after the one it ticked in, so each round adds an entry
    // to the lists of ticking objects and leaves another one behind.
    auto churn = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            GameObject& spark = CreateObject("spark");
            spark.AddComponent<Part>();
            Frame();
            Destroy(spark);
        }
    };
    // Runs long enough for the lists to reach their steady size before counting begins.
    churn(3000);
    ASSERT_TRUE(bench::AllocationCounterIsLive());
    // Unused when the address sanitizer is on, because the check that reads it is then compiled
    // out.
    [[maybe_unused]] const uint64_t before = bench::AllocationCount();
    churn(5000);
#if !defined(SF_ADDRESS_SANITIZER)  // there every object's blocks come from the heap anew
    EXPECT_EQ(bench::AllocationCount() - before, 0u) << "the lists of those that tick shed their holes";
#endif
    // 3000 + 5000 frames with one tick in each: no post was skipped or ticked twice as the list
    // around it changed.
    for (const Part* part : standing) ASSERT_EQ(part->ticks, 8000);
}

/// A walker as a wave brings it: lists of its own parts and of plain values copied with it, and a death
/// that something listens to from the moment it starts.
struct Marcher : Component {
    PooledList<Ref<GameObject>> parts;
    PooledList<int> loot;
    Event<Marcher&> OnGone;
    // Does nothing; it is there so that each copy's event holds a listener, which takes memory.
    static void Heard(Marcher&) {}
    void Start() override { OnGone.AddListener(&Heard); }
};

// Waves of such walkers made and destroyed after their template was prewarmed for one wave reach the heap
// no more: each goes with its lists and listeners, which serve the next; and each copy's list of parts
// points into the copy itself.
TEST_F(SceneTest, WavesOfCopiesWithTheirOwnListsAfterAPrewarmReachNoHeap) {
    GameObject& pattern = world().CreateTemplate("marcher");
    Marcher& walker = pattern.AddComponent<Marcher>();
    walker.loot = {1, 2, 3};
    for (const char* name : {"body", "head", "club", "legs", "belt", "ears"}) {
        GameObject& part = world().CreateTemplate(name, &pattern.transform());
        part.AddComponent<Part>();
        // Filled in the order in which the children are made, so parts[i] and the i-th child
        // should be the same object in a copy as well.
        walker.parts.push_back(Ref<GameObject>(part));
    }
    constexpr int kWave = 12;
    // Readies exactly one wave, so later waves can avoid the heap only by reusing what the wave
    // before gave back.
    world().Prewarm(pattern, kWave);
    Frames(2);
    const auto wave = [&] {
        std::array<Marcher*, kWave> made{};
        for (Marcher*& m : made) m = &Instantiate(walker, Vec3{0.0f}, kIdentity);
        Frame();
        for (Marcher* m : made) {
            EXPECT_EQ(m->OnGone.ListenerCount(), 1u);
            ASSERT_EQ(m->parts.size(), 6u);
            EXPECT_EQ(&m->parts[1]->transform(), m->transform().Children()[1]) << "its own head";
            EXPECT_TRUE(std::ranges::equal(m->loot, std::array{1, 2, 3}));  // a matcher would allocate
            Destroy(m->gameObject());
        }
        // Carries out the destruction before the wave ends, which frees its memory for the next
        // one.
        Frame();
    };
    wave();  // the frame's own lists take their room
    ASSERT_TRUE(bench::AllocationCounterIsLive());
    [[maybe_unused]] const uint64_t before = bench::AllocationCount();
    for (int i = 0; i < 5; ++i) wave();
#if !defined(SF_ADDRESS_SANITIZER)  // there every block comes from the heap anew
    EXPECT_EQ(bench::AllocationCount() - before, 0u);
#endif
}

TEST_F(SceneTest, FindingByTypeSeesOnlyActiveSceneObjects) {
    auto& a = CreateObject("a").AddComponent<Part>();
    GameObject& hidden = CreateObject("hidden");
    hidden.AddComponent<Part>();
    hidden.SetActive(false);
    world().CreateTemplate("t").AddComponent<Part>();
    auto& b = CreateObject("b").AddComponent<Part>();
    // The inactive object and the template are left out, and the rest come in the order they were
    // made.
    EXPECT_THAT(FindObjectsOfType<Part>(), ElementsAre(&a, &b));
    EXPECT_EQ(FindObjectOfType<Part>(), &a);
    EXPECT_EQ(FindObjectOfType<Links>(), nullptr);
}

TEST_F(SceneTest, LoadingASceneReplacesItsObjectsButKeepsAssetsTemplatesAndTheClock) {
    auto& counter = world().AddAsset<Counter>("counter");
    GameObject& pattern = world().CreateTemplate("pattern");
    // A scene is registered as a function that builds it. It captures the asset by reference,
    // which holds across loads because assets are kept.
    world().RegisterScene("Level 1", [&] {
        auto& probe = CreateObject("one").AddComponent<SceneProbe>();
        probe.counter = &counter;
    });
    world().RegisterScene("Level 2", [&] {
        auto& probe = CreateObject("two").AddComponent<SceneProbe>();
        probe.counter = &counter;
    });
    // Loads at once, so its objects can be looked up on the next line, unlike LoadScene further
    // down, which waits for the end of the frame.
    ASSERT_TRUE(world().LoadSceneNow("Level 1"));
    Ref<GameObject> first = FindObjectOfType<SceneProbe>()->gameObject();
    Frames(3);
    const double before = Clock::Now();

    // An unknown name is refused and leaves the running scene as it is.
    EXPECT_FALSE(LoadScene("Level 9"));
    ASSERT_TRUE(LoadScene("Level 2"));
    EXPECT_TRUE(first);  // the load happens at the end of the frame
    Frame();
    EXPECT_FALSE(first);
    EXPECT_THAT(Journal(), ElementsAre("one.teardown"));
    EXPECT_EQ(ActiveSceneName(), "Level 2");
    // The new scene came in at the end of the previous frame, so its probe starts in this one.
    // That makes two starts in all, one per scene.
    Frame();
    EXPECT_EQ(counter.loads, 2);
    EXPECT_EQ(world().FindAsset<Counter>("counter"), &counter);
    EXPECT_GT(Clock::Now(), before);
    // The template is still found by its id after the load, and it stays inactive as templates
    // are.
    EXPECT_FALSE(pattern.ActiveInHierarchy());
    EXPECT_EQ(world().Find(pattern.Id()), &pattern);
}

}  // namespace
}  // namespace sf::test
