/*
 * Checks that broken preconditions end the process with a telling message, and that an inactive
 * assertion does not evaluate its condition. Death tests run the failing statement in a child
 * process, so the test itself carries on afterwards.
 */
#include "platform/assert.h"
#include "platform/ref.h"
#include "platform/scene.h"
#include "world_fixture.h"

#include <gtest/gtest.h>

namespace sf::test {
namespace {

TEST(AssertTest, FailingConditionStopsWithMessageConditionAndPlaceInDebugBuilds) {
    // With NDEBUG this macro merely runs the statement and expects no death. The pattern is a
    // regular expression, hence the escaped brackets and plus.
    EXPECT_DEBUG_DEATH(
        SF_ASSERT(1 + 1 == 3, "arithmetic is broken"),
        "stackfort: assertion failed: arithmetic is broken \\(1 \\+ 1 == 3\\) at .*assert_test\\.cpp:");
}

TEST(AssertTest, ConditionIsEvaluatedOnlyWhenAssertionsAreActive) {
    int evaluations = 0;
    SF_ASSERT(++evaluations == 1, "evaluated once");
#ifdef NDEBUG
    EXPECT_EQ(evaluations, 0);
#else
    EXPECT_EQ(evaluations, 1);
#endif
}

struct Probe : Component {};

class EnginePreconditionTest : public WorldTest {
protected:
    void SetUp() override {
#ifdef NDEBUG
        // EXPECT_DEATH would fail where nothing asserts. The skip returns from SetUp at once, and
        // the test body does not run.
        GTEST_SKIP() << "assertions are compiled out in release builds";
#endif
        WorldTest::SetUp();
    }
};

TEST_F(EnginePreconditionTest, DereferencingRefToDestroyedObjectAsserts) {
    GameObject& object = CreateObject("doomed");
    Ref<GameObject> ref(object);
    Destroy(object);
    Frame();
    ASSERT_FALSE(ref);
    EXPECT_DEATH(static_cast<void>((*ref).Name()), "dereferencing a Ref whose object is destroyed");
}

TEST_F(EnginePreconditionTest, ComponentObjectBeforeAttachAsserts) {
    // Made directly instead of through AddComponent, so it has no object.
    const Probe loose;
    EXPECT_DEATH(static_cast<void>(loose.gameObject()),
                 "gameObject\\(\\) of a component that is not attached yet");
}

TEST_F(EnginePreconditionTest, ASceneWithoutANameOrABuilderAsserts) {
    EXPECT_DEATH(world().RegisterScene("", [] {}), "a scene registered without a name or a builder");
    EXPECT_DEATH(world().RegisterScene("Empty", nullptr), "a scene registered without a name or a builder");
}

}  // namespace
}  // namespace sf::test
