/*
 * Checks the two analytics services that write JSON lines to files, each test in a temporary
 * folder of its own. The event service buffers until it is sent or closed, while the progression
 * service writes at each call, so the tests differ in when they read the file back. Expected lines
 * are spelled out by hand for a few events and built with the JSON library for a wide mix of texts
 * and numbers. The last tests cover a folder that cannot be created and the order of parameters.
 */
#include "../storage/temp_folder.h"
#include "analytics/file_event_analytics.h"
#include "analytics/file_progression_analytics.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <optional>

namespace sf {
namespace {

std::string ReadFile(const std::filesystem::path& file) {
    // Binary mode keeps line ends untranslated, so the comparisons are of exact bytes. A file that
    // cannot be opened reads as empty.
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(FileEventAnalytics, EventsWaitInTheBufferUntilSentThenAppendOneLineEach) {
    test::TempFolder folder;
    const auto file = folder / FileEventAnalytics::kFileName;
    {
        // The inner scope ends this service's life before the second one opens the same file.
        FileEventAnalytics events(folder.Path());
        events.ReportEvent("level_start", {{"level_number", 3}});
        events.ReportEvent("level_finish",
                           {{"level_number", 3}, {"result", std::string("win")}, {"time", 30}, {"death", 1}});
        EXPECT_EQ(events.BufferedCount(), 2u);
        // Holds whether the file is missing or merely empty; what matters is that no event has
        // reached it yet.
        EXPECT_EQ(ReadFile(file), "");
        events.SendNow();
        EXPECT_EQ(events.BufferedCount(), 0u);
        EXPECT_EQ(
            ReadFile(file),
            "{\"event\":\"level_start\",\"parameters\":{\"level_number\":3}}\n"
            "{\"event\":\"level_finish\",\"parameters\":{\"level_number\":3,\"result\":\"win\",\"time\":30,"
            "\"death\":1}}\n");
        // Left unsent on purpose: only the closing of the service can bring this line to the file.
        events.ReportEvent("level_start", {{"level_number", 4}});
    }
    // What was still buffered goes out when the service closes, and a new run appends.
    FileEventAnalytics events(folder.Path());
    events.ReportEvent("level_start", {{"level_number", 5}});
    events.SendNow();
    const std::string text = ReadFile(file);
    // Looks for both lines as one piece, which shows that level 4 was written, that level 5
    // follows it directly and that the new run did not start the file afresh.
    EXPECT_NE(text.find("{\"event\":\"level_start\",\"parameters\":{\"level_number\":4}}\n"
                        "{\"event\":\"level_start\",\"parameters\":{\"level_number\":5}}\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(events.LastError(), "");
}

TEST(FileProgressionAnalytics, EachCallAppendsItsLineAtOnce) {
    test::TempFolder folder;
    FileProgressionAnalytics progression(folder.Path());
    progression.Initialize();
    progression.ProgressionEvent(ProgressionStatus::Start, "level3", {{"level_number", 3}});
    progression.ProgressionEvent(ProgressionStatus::Complete, "level3",
                                 {{"level_number", 3}, {"time", 30}, {"death", 0}});
    progression.DesignEvent("upgrade_tower",
                            {{"level", 3}, {"tower_name", std::string("Tower \"2\"")}, {"tower_level", 2}});
    // The byte FF cannot occur in UTF-8, so the line must carry the replacement character U+FFFD,
    // bytes EF BF BD, in its place.
    progression.DesignEvent("bad_bytes", {{"tower_name", std::string("T\xff")}});
    EXPECT_EQ(ReadFile(folder / FileProgressionAnalytics::kFileName),
              "{\"kind\":\"initialize\"}\n"
              "{\"kind\":\"progression\",\"status\":\"Start\",\"progression\":\"level3\","
              "\"fields\":{\"level_number\":3}}\n"
              "{\"kind\":\"progression\",\"status\":\"Complete\",\"progression\":\"level3\","
              "\"fields\":{\"level_number\":3,\"time\":30,\"death\":0}}\n"
              "{\"kind\":\"design\",\"id\":\"upgrade_tower\","
              "\"fields\":{\"level\":3,\"tower_name\":\"Tower \\\"2\\\"\","
              "\"tower_level\":2}}\n"
              "{\"kind\":\"design\",\"id\":\"bad_bytes\",\"fields\":{\"tower_name\":\"T\xef\xbf\xbd\"}}\n");
}

// The lines are written by the game's own writer; they must be what the JSON library writes for the same
// event, byte for byte, whatever the names and values hold.
TEST(FileAnalytics, LinesAreWhatTheJsonLibraryWritesByteForByte) {
    // Each text serves as event name, key and value alike, so escaping is tried in all three
    // places.
    const std::string texts[] = {"",
                                 "Crossbow Tower Mark II",
                                 "quote \" and backslash \\",
                                 "tab\tnewline\ncarriage\rbell\adel\x7f",
                                 "caf\xc3\xa9 \xe2\x9c\x93",  // UTF-8
                                 "T\xff\xfe",                 // not UTF-8
                                 "/slash/ and {braces}: [1, 2]"};
    // The lowest int is written as a subtraction because 2147483648 does not fit an int, and the
    // minus sign is applied only after the literal is read.
    const int numbers[] = {0, -1, 7, 2147483647, -2147483647 - 1};
    test::TempFolder folder;
    // The ordered kind keeps keys as inserted; the library's plain json type sorts them by name,
    // and the bytes would then differ.
    nlohmann::ordered_json expected;
    {
        // Both services close at the end of this scope, before the files are read. The events are
        // never sent by hand, so their lines depend on that.
        FileProgressionAnalytics progression(folder.Path());
        FileEventAnalytics events(folder.Path());
        for (const std::string& text : texts) {
            for (const int number : numbers) {
                const AnalyticsParams params{{"level", number}, {text, text}, {"tower_name", text}};
                nlohmann::ordered_json fields = nlohmann::ordered_json::object();
                fields["level"] = number;
                fields[text] = text;
                fields["tower_name"] = text;
                progression.DesignEvent(text, params);
                progression.ProgressionEvent(ProgressionStatus::Fail, text, params);
                events.ReportEvent(text, params);
                // Three entries are added each round, in the order design, progression, event; the
                // sorting into files further down relies on that order.
                expected.push_back({{"kind", "design"}, {"id", text}, {"fields", fields}});
                expected.push_back(
                    {{"kind", "progression"}, {"status", "Fail"}, {"progression", text}, {"fields", fields}});
                expected.push_back({{"event", text}, {"parameters", fields}});
            }
        }
        // An event without parameters must still write an empty object for its fields.
        progression.DesignEvent("none", {});
        expected.push_back(
            {{"kind", "design"}, {"id", "none"}, {"fields", nlohmann::ordered_json::object()}});
    }
    std::string progressionLines;
    std::string eventLines;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // Remainder 2 is the event entry of a round. Seven texts by five numbers give 105 entries,
        // so the extra design line has index 105, remainder 0, and goes with the progression
        // lines.
        std::string& lines = i % 3 == 2 && i + 1 < expected.size() ? eventLines : progressionLines;
        // Compact output with UTF-8 left unescaped. The replace handler is needed because dump
        // throws on invalid UTF-8 by default.
        lines += expected[i].dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
    }
    EXPECT_EQ(ReadFile(folder / FileProgressionAnalytics::kFileName), progressionLines);
    EXPECT_EQ(ReadFile(folder / FileEventAnalytics::kFileName), eventLines);
}

TEST(FileAnalytics, AFolderThatCannotBeMadeIsNamedInTheError) {
    test::TempFolder folder;
    { std::ofstream(folder / "file") << "x"; }
    // A regular file stands where a parent folder would be needed, so creating the path must fail.
    const auto bad = folder / "file" / "data";
    for (int which = 0; which < 2; ++which) {
        try {
            if (which == 0)
                FileEventAnalytics events(bad);
            else
                FileProgressionAnalytics progression(bad);
            // Reached only when the constructor did not throw; `which` tells the service, 0 for
            // events and 1 for progression.
            ADD_FAILURE() << "opened " << which;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(bad.string()), std::string::npos) << e.what();
        }
    }
}

TEST(AnalyticsParams, KeepsTheOrderKeysWereFirstSetAndReplacesInPlace) {
    AnalyticsParams params{{"b", 1}, {"a", std::string("x")}};
    // "b" exists already and "c" is new, so one chain covers both replacing and appending.
    params.Set("b", 2).Set("c", 3);
    std::vector<std::string> keys;
    for (const auto& [key, value] : params) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"b", "a", "c"}));
    // The first entry is still "b", now holding 2 in place of 1.
    EXPECT_EQ(std::get<int>(params.begin()->second), 2);
}

}  // namespace
}  // namespace sf
