// The run summary's line and JSON object come from one RunSummary, and the JSON reads back to it.
#include "app/run_summary.h"

#include <gtest/gtest.h>

#include <string>

namespace sf {
namespace {

// Two values are picked for their formatting: 131.24 must be cut to 131.2, and the hash has a
// leading zero digit that must survive so that the text keeps its 16 digits.
RunSummary Fight() {
    RunSummary s;
    s.level = 4;
    s.scene = "Level 3";
    s.seconds = 131.24;
    s.deaths = 1;
    s.itemsCarried = 4;
    s.depositPointsCompleted = 5;
    s.enemiesKilled = 16;
    s.towers = 3;
    s.headquartersPercent = 100;
    s.stateHash = 0x042ac377ca1f038full;
    return s;
}

TEST(RunSummaryTest, TheLineAndTheObjectShowTheSameRun) {
    RunSummary gather = Fight();
    // Both optional values are emptied. The line then says "no headquarters", while the object
    // leaves the two members out instead of writing null or 0.
    gather.headquartersPercent.reset();
    gather.stateHash.reset();
    struct Case {
        RunSummary summary;
        const char* line;
        const char* json;
    } cases[] = {
        {Fight(),
         "level 4, scene \"Level 3\", 131.2 s, 1 deaths, 4 items carried, 5 deposit points completed, 16 "
         "enemies "
         "killed, 3 towers, headquarters 100%",
         R"({"level":4,"scene":"Level 3","seconds":131.2,"deaths":1,"itemsCarried":4,"depositPointsCompleted":5,)"
         R"("enemiesKilled":16,"towers":3,"headquartersPercent":100,"stateHash":"042ac377ca1f038f"})"},
        {gather,
         "level 4, scene \"Level 3\", 131.2 s, 1 deaths, 4 items carried, 5 deposit points completed, 16 "
         "enemies "
         "killed, 3 towers, no headquarters",
         R"({"level":4,"scene":"Level 3","seconds":131.2,"deaths":1,"itemsCarried":4,"depositPointsCompleted":5,)"
         R"("enemiesKilled":16,"towers":3})"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SummaryLine(c.summary), c.line);
        EXPECT_EQ(SummaryJson(c.summary), c.json);
        std::string error;
        const std::optional<RunSummary> read = ParseSummaryJson(c.json, error);
        ASSERT_TRUE(read) << error;
        // The comparison goes through the text because the parsed run does not equal the original:
        // its seconds are 131.2 and no longer 131.24.
        EXPECT_EQ(SummaryJson(*read), c.json) << "what is read back writes the same object";
        EXPECT_DOUBLE_EQ(read->seconds, 131.2) << "seconds to the tenth the line shows";
    }
}

// Each problem is only a fragment of the message, so the rest of the wording may change as long as
// the member at fault is still named. A number written as a string, like "2", is refused and not
// converted.
TEST(RunSummaryTest, AnObjectThatIsNotASummaryIsRefusedNamingWhatIsWrong) {
    const struct {
        const char* text;
        const char* problem;
    } cases[] = {
        {"level 2, scene \"Level 1\"", "not a JSON object"},
        {R"({"level":2})", "lacks \"scene\""},
        {R"({"level":"2","scene":"Level 1","seconds":1,"deaths":0,"itemsCarried":0,"depositPointsCompleted":0,)"
         R"("enemiesKilled":0,"towers":0})",
         "\"level\""},
        {R"({"level":2,"scene":"Level 1","seconds":1,"deaths":0,"itemsCarried":0,"depositPointsCompleted":0,)"
         R"("enemiesKilled":0,"towers":0,"stateHash":"xyz"})",
         "\"stateHash\" is not 16 hexadecimal digits"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(ParseSummaryJson(c.text, error)) << c.text;
        EXPECT_NE(error.find(c.problem), std::string::npos) << error;
    }
}

// The last object line wins, so of two summaries the one with level 5 is found. Braces inside a
// line of log text do not make it an object, and the final line needs no newline. An object line
// that is no full summary gives the parser's complaint, not "printed no run summary".
TEST(RunSummaryTest, TheSummaryIsTheLastObjectLineOfWhatTheRunPrinted) {
    const std::string first = SummaryJson(Fight());
    RunSummary later = Fight();
    later.level = 5;
    const std::string second = SummaryJson(later);
    const struct {
        std::string output;
        int level;  // 0: none is found
        const char* problem;
    } cases[] = {
        {first, 4, ""},
        {"warning: a sprite did not load\n" + first + "\n", 4, ""},
        {first + "\n" + "log {not a summary}\n" + second, 5, ""},
        {"level 4, scene \"Level 3\", 131.2 s\n", 0, "printed no run summary"},
        {"", 0, "printed no run summary"},
        {"{\"level\":4}\n", 0, "lacks \"scene\""},
    };
    for (const auto& c : cases) {
        std::string error;
        const std::optional<RunSummary> found = FindSummaryJson(c.output, error);
        // Level 0 marks the cases that must fail; only those use the problem text.
        if (c.level == 0) {
            EXPECT_FALSE(found) << c.output;
            EXPECT_NE(error.find(c.problem), std::string::npos) << error;
        } else {
            ASSERT_TRUE(found) << error << "\n" << c.output;
            EXPECT_EQ(found->level, c.level) << c.output;
        }
    }
}

}  // namespace
}  // namespace sf
