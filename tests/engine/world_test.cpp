// Worlds side by side and one after another: none sees another's objects, clock or services.
#include "engine/world.h"
#include "engine/current_world.h"
#include "platform/clock.h"
#include "platform/ref.h"
#include "platform/scene.h"
#include "platform/services.h"
#include "storage/memory_settings_store.h"

#include <gtest/gtest.h>

#include <optional>

namespace sf {
namespace {

struct Marker : Component {
    int value = 0;
};

/// Writes into the settings store its world holds when its object is torn down.
struct SavesOnTeardown : Component {
    // The settings are looked up when the hook runs, so the write lands in the store of whichever
    // world is current then.
    void OnTeardown() override { Services::Settings().SetInt("saved", 1); }
};

// Both worlds give their first object the same id, so the id alone cannot tell the old marker from
// the new one. The reference has to tell the worlds apart too.
TEST(WorldTest, ARefFromAnEndedWorldReadsAsNoneWhereAnotherReusedItsSlot) {
    Ref<Marker> old;
    ObjectId oldId;
    {
        // The inner block ends the first world before the second is made; the reference and id are
        // declared outside it to outlive it.
        World first;
        Marker& marker = CreateObject("a").AddComponent<Marker>();
        old = marker;
        oldId = marker.objectId();
        ASSERT_TRUE(old);
    }
    EXPECT_EQ(detail::CurrentWorldOrNull(), nullptr) << "no world is current once the only one ended";
    World second;
    Marker& fresh = CreateObject("b").AddComponent<Marker>();
    ASSERT_EQ(fresh.objectId(), oldId) << "the second world's object has the same slot and generation";
    EXPECT_FALSE(old) << "the slot belongs to another world";
    EXPECT_EQ(old.Get(), nullptr);
    EXPECT_TRUE(Ref<Marker>(fresh));
}

TEST(WorldTest, WorldsSideBySideKeepTheirOwnObjectsClockAndServices) {
    // Declared before the worlds so that they are destroyed after them, since a teardown hook may
    // still write to a store.
    MemorySettingsStore storeA, storeB;
    World a;
    a.services().SetSettings(&storeA);
    Marker& inA = CreateObject("in a").AddComponent<Marker>();
    inA.value = 1;
    const Ref<Marker> refA = inA;
    a.RunFrame(0.5f);

    // The optional lets the test end b at a chosen point while a lives on.
    std::optional<World> b(std::in_place);
    ASSERT_EQ(&detail::CurrentWorld(), &*b) << "a new world is current";
    b->services().SetSettings(&storeB);
    Marker& inB = CreateObject("in b").AddComponent<Marker>();
    inB.value = 2;
    const Ref<Marker> refB = inB;
    ASSERT_EQ(inB.objectId(), inA.objectId()) << "both use their first slot";

    EXPECT_FALSE(refA) << "a's reference reads as none while b is current";
    EXPECT_TRUE(refB);
    ASSERT_EQ(FindObjectsOfType<Marker>().size(), 1u);
    EXPECT_EQ(FindObjectOfType<Marker>()->value, 2);
    EXPECT_EQ(Clock::Now(), 0.0) << "a's frame did not move b's clock";
    // Goes to storeB, as b is current: a later reads its default 0 for the same key, while storeB
    // still holds 2.
    Services::Settings().SetInt("k", 2);

    a.MakeCurrent();
    EXPECT_TRUE(refA);
    EXPECT_FALSE(refB);
    EXPECT_EQ(FindObjectOfType<Marker>()->value, 1);
    EXPECT_DOUBLE_EQ(Clock::Now(), 0.5);
    EXPECT_EQ(Services::Settings().GetInt("k", 0), 0);
    EXPECT_EQ(storeB.GetInt("k", 0), 2);

    // CreateObject takes no world and uses the current one, which is a until this call.
    b->MakeCurrent();
    CreateObject("torn down with b").AddComponent<SavesOnTeardown>();
    b.reset();
    EXPECT_EQ(storeB.GetInt("saved", 0), 1) << "b's teardown hooks reached b's services";
    EXPECT_EQ(storeA.GetInt("saved", 0), 0);
    EXPECT_EQ(&detail::CurrentWorld(), &a) << "the world current when b was made is current again";
    EXPECT_TRUE(refA);
    a.services().Reset();
}

}  // namespace
}  // namespace sf
