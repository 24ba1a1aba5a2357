/*
 * Checks which analytics calls each controller operation makes, and in which order. The fixture
 * puts recording services into the current world, so the static controller functions reach them
 * without being handed anything. A table compares the full call lists of each operation, a second
 * test merges both services into one list to see the order between them, and a third runs with no
 * services set.
 */
#include "core/analytics_controller.h"
#include "analytics/recording_analytics.h"
#include "engine/current_world.h"
#include "platform/services.h"
#include "runtime/runtime.h"

#include <gtest/gtest.h>

#include <functional>

namespace sf {
namespace {

using EventCall = RecordingEventAnalytics::Call;
using ProgressionCall = RecordingProgressionAnalytics::Call;

// The recorders live in the fixture and the world is only given their addresses, so they have to
// be in place before a test body runs and taken out again before they are destroyed.
class AnalyticsControllerTest : public ::testing::Test {
protected:
    // GoogleTest calls this after the members are constructed, so the runtime already exists when
    // the current world is asked for.
    void SetUp() override {
        detail::CurrentWorld().services().SetEvents(&events);
        detail::CurrentWorld().services().SetProgression(&progression);
    }
    // Runs before the members are destroyed, so the services let go of the recorders while those
    // still exist.
    void TearDown() override { detail::CurrentWorld().services().Reset(); }
    RecordingEventAnalytics events;
    RecordingProgressionAnalytics progression;
    Runtime runtime;  // last, so it ends first, while what it points at still exists
};

// What each operation sends, to which service, with which keys in which order.
TEST_F(AnalyticsControllerTest, EachOperationSendsItsEventsInOrder) {
    // Holds one operation and the complete list expected from each service. An empty list is a
    // claim too: that service must receive nothing.
    struct Case {
        const char* name;
        std::function<void()> call;
        std::vector<EventCall> events;
        std::vector<ProgressionCall> progression;
    };
    // Level starts and finishes go to both services, and the event service is told to send at once
    // after each. Losing the base and tower actions go only to the progression service, as design
    // events. A design call carries no status, so the Start in those rows is just what the record
    // holds, not something the controller chose.
    const std::vector<Case> cases = {
        {"LevelStart",
         [] { AnalyticsController::LevelStart(3); },
         {{EventCall::Kind::Report, "level_start", {{"level_number", 3}}},
          {EventCall::Kind::SendNow, "", {}}},
         {{ProgressionCall::Kind::Progression, ProgressionStatus::Start, "level3", {{"level_number", 3}}}}},
        {"LevelFinish",
         [] { AnalyticsController::LevelFinish(7, 95, 2); },
         {{EventCall::Kind::Report,
           "level_finish",
           {{"level_number", 7}, {"result", std::string("win")}, {"time", 95}, {"death", 2}}},
          {EventCall::Kind::SendNow, "", {}}},
         {{ProgressionCall::Kind::Progression,
           ProgressionStatus::Complete,
           "level7",
           {{"level_number", 7}, {"time", 95}, {"death", 2}}}}},
        {"LosePlayerBase",
         [] { AnalyticsController::LosePlayerBase(4); },
         {},
         {{ProgressionCall::Kind::Design, ProgressionStatus::Start, "lose_base", {{"level", 4}}}}},
        {"BuiltTower",
         [] { AnalyticsController::BuiltTower(2, "Crossbow Tower"); },
         {},
         {{ProgressionCall::Kind::Design,
           ProgressionStatus::Start,
           "build_tower",
           {{"level", 2}, {"tower_name", std::string("Crossbow Tower")}}}}},
        {"UpgradeTower",
         [] { AnalyticsController::UpgradeTower(2, "Crossbow Tower 2", 2); },
         {},
         {{ProgressionCall::Kind::Design,
           ProgressionStatus::Start,
           "upgrade_tower",
           {{"level", 2}, {"tower_name", std::string("Crossbow Tower 2")}, {"tower_level", 2}}}}},
        // A level past the authored ones is reported as saved, with no padding in the progression text.
        {"LevelStart past the authored levels",
         [] { AnalyticsController::LevelStart(23); },
         {{EventCall::Kind::Report, "level_start", {{"level_number", 23}}},
          {EventCall::Kind::SendNow, "", {}}},
         {{ProgressionCall::Kind::Progression, ProgressionStatus::Start, "level23", {{"level_number", 23}}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both recorders are emptied before each operation, so a case is compared with its own
        // calls and not with those of earlier cases.
        events.calls.clear();
        progression.calls.clear();
        c.call();
        // Whole lists are compared, so an extra call, a missing one, or parameters in another
        // order all fail.
        EXPECT_EQ(events.calls, c.events);
        EXPECT_EQ(progression.calls, c.progression);
    }
}

// The recorders keep separate lists and cannot show which service was called first, so this test
// uses two small services that write to one shared list.
TEST_F(AnalyticsControllerTest, TheEventIsSentBeforeTheProgressionEvent) {
    std::vector<std::string> order;
    struct OrderedEvents : EventAnalytics {
        // A local struct cannot use the variables of the function around it, so the list is handed
        // in through this pointer. It must be set before the first call.
        std::vector<std::string>* order;
        void ReportEvent(std::string_view name, const AnalyticsParams&) override {
            order->push_back(std::string(name));
        }
        void SendNow() override { order->push_back("send"); }
    } orderedEvents;
    struct OrderedProgression : ProgressionAnalytics {
        std::vector<std::string>* order;
        void Initialize() override {}
        void ProgressionEvent(ProgressionStatus status, std::string_view, const AnalyticsParams&) override {
            // Only the status is noted, which is enough to tell the start from the finish: "Start"
            // and "Complete".
            order->push_back(ToString(status));
        }
        void DesignEvent(std::string_view, const AnalyticsParams&) override {}
    } orderedProgression;
    orderedEvents.order = &order;
    orderedProgression.order = &order;
    // These take the place of the recorders that the fixture set up, for this test alone.
    detail::CurrentWorld().services().SetEvents(&orderedEvents);
    detail::CurrentWorld().services().SetProgression(&orderedProgression);
    // Each call should add three entries: the event's name, "send", then the progression status.
    // Two calls make the six expected, with nothing held back from the first until the second.
    AnalyticsController::LevelStart(1);
    AnalyticsController::LevelFinish(1, 10, 0);
    EXPECT_EQ(order,
              (std::vector<std::string>{"level_start", "send", "Start", "level_finish", "send", "Complete"}));
}

// Uses no fixture, so the runtime starts without either analytics service being set. Each
// operation is called once, and reaching the end without a crash is the whole test.
TEST(AnalyticsControllerWithoutServices, DropsEverythingWithoutFailing) {
    Runtime runtime;
    AnalyticsController::LevelStart(1);
    AnalyticsController::LevelFinish(1, 10, 0);
    AnalyticsController::LosePlayerBase(1);
    AnalyticsController::BuiltTower(1, "t");
    AnalyticsController::UpgradeTower(1, "t", 2);
    SUCCEED();
}

}  // namespace
}  // namespace sf
