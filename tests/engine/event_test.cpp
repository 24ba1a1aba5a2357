/*
 * Pins down how Event keeps and calls its listeners: the order of calls, duplicates, removal, and
 * changes or further raises made while a raise is running. Listeners append a short text to the
 * shared g_calls, and the tests compare that log with the expected sequence. The fixture empties
 * the log before each test, since it is a global that outlives the fixture.
 */
#include "platform/event.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sf {
namespace {

using ::testing::ElementsAre;

std::vector<std::string> g_calls;

struct Listener {
    std::string name;
    Event<bool>* event = nullptr;
    Listener* toAddDuringRaise = nullptr;
    Listener* toRemoveDuringRaise = nullptr;

    void OnChange(bool value) {
        g_calls.push_back(name + (value ? ":1" : ":0"));
        if (toAddDuringRaise) event->AddListener<&Listener::OnChange>(toAddDuringRaise);
        if (toRemoveDuringRaise) event->RemoveListener<&Listener::OnChange>(toRemoveDuringRaise);
        // Clears both requests so the list is edited in one raise; a later raise would otherwise
        // add the same listener again.
        toAddDuringRaise = toRemoveDuringRaise = nullptr;
    }
    void Other(bool) { g_calls.push_back(name + ":other"); }
};

void FreeListener(bool) { g_calls.push_back("free"); }

class EventTest : public ::testing::Test {
protected:
    void SetUp() override { g_calls.clear(); }
    Event<bool> event;
    Listener a{"a", &event}, b{"b", &event}, c{"c", &event};
};

TEST_F(EventTest, RaiseWithoutListenersDoesNothing) {
    event.Invoke(true);
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(EventTest, ListenersRunInTheOrderAddedAndDuplicatesRunTwice) {
    event.AddListener<&Listener::OnChange>(&b);
    event.AddListener<&Listener::OnChange>(&a);
    event.AddListener(&FreeListener);
    event.AddListener<&Listener::OnChange>(&b);
    event.Invoke(true);
    EXPECT_THAT(g_calls, ElementsAre("b:1", "a:1", "free", "b:1"));
}

TEST_F(EventTest, RemovalTakesTheMostRecentOccurrenceAndIgnoresAbsentOnes) {
    event.AddListener<&Listener::OnChange>(&a);
    event.AddListener<&Listener::OnChange>(&b);
    event.AddListener<&Listener::OnChange>(&a);
    // The list is a, b, a here. Taking the last a leaves a, b; taking the first would leave b, a
    // and fail the order check below.
    event.RemoveListener<&Listener::OnChange>(&a);
    event.RemoveListener<&Listener::OnChange>(&c);  // never added
    event.RemoveListener<&Listener::Other>(&b);     // same object, other method: a different listener
    event.RemoveListener(&FreeListener);
    event.Invoke(false);
    EXPECT_THAT(g_calls, ElementsAre("a:0", "b:0"));
}

TEST_F(EventTest, ARaiseCallsExactlyTheListenersPresentWhenItBegan) {
    a.toAddDuringRaise = &c;     // joins from the next raise on
    a.toRemoveDuringRaise = &b;  // still called in this raise
    event.AddListener<&Listener::OnChange>(&a);
    event.AddListener<&Listener::OnChange>(&b);
    // The first raise runs over a, b although a changes the list to a, c on the way, which the
    // second raise then shows.
    event.Invoke(true);
    EXPECT_THAT(g_calls, ElementsAre("a:1", "b:1"));
    g_calls.clear();
    event.Invoke(false);
    EXPECT_THAT(g_calls, ElementsAre("a:0", "c:0"));
}

struct Reraiser {
    Event<>* event;
    int depth = 0;
    std::vector<int> seen;
    void OnRaise() {
        seen.push_back(depth);
        // Raises the event again from inside its own listener: depths 0 and 1 recurse, depth 2
        // does not, so three calls are recorded.
        if (depth++ < 2) event->Invoke();
    }
};

TEST_F(EventTest, NestedRaisesEachSeeTheirOwnSnapshot) {
    Event<> plain;
    Reraiser r{&plain, 0, {}};
    plain.AddListener<&Reraiser::OnRaise>(&r);
    plain.Invoke();
    EXPECT_THAT(r.seen, ElementsAre(0, 1, 2));
}

}  // namespace
}  // namespace sf
