/*
 * Compares two readers of saved lists with each other, and the list writer with the JSON library.
 * One shared table of texts is run through both readers for six record types, and they must agree
 * on acceptance and on the resulting elements. The writer's output must match the library's dump
 * byte for byte, including names that are not valid UTF-8. The last test runs writer and reader in
 * turn over the same buffers and counts heap allocations.
 */
#include "core/save_records.h"
#include "allocation_counter.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace sf {
namespace {

// The texts a save key may hold: the game's own layout, the same lists spaced or ordered otherwise, and
// texts the full reader refuses.
const std::vector<std::string>& Texts() {
    // Every record type is tried on the whole table, so a text that is right for one type also
    // serves as a wrong one for others: the Level and Stars records must be refused as tower
    // levels. Static, so the table is built once and the returned reference stays valid.
    static const std::vector<std::string> texts = {
        R"({"Elements":[]})",
        R"({"Elements":[{"Count":3,"DropName":"Wood"},{"Count":2147483647,"DropName":"Stone"}]})",
        R"({"Elements":[{"Id":"gate","Store":[{"Count":2,"DropName":"Wood"}]},{"Id":"pad","Store":[]}]})",
        R"({"Elements":[{"Id":"t","Level":2}]})",
        R"({"Elements":[{"Level":4,"Stars":3},{"Level":1,"Stars":1}]})",
        R"({"Elements":["north","south"]})",
        R"({"Elements":[{"Id":"speed","Level":1}]})",
        R"( {"Elements" : [ {"Count":1, "DropName":"Wood"} ] } )",
        R"({"Elements":[{"DropName":"Wood","Count":1}]})",
        R"({"Elements":[{"Count":1,"DropName":"W\u00f6od"}]})",
        "{\"Elements\":[{\"Count\":1,\"DropName\":\"W\xc3\xb6od\"}]}",
        R"({"Elements":[{"Count":1,"DropName":"a\"b"}]})",
        R"({"Elements":[{"Count":0,"DropName":"Wood"}]})",
        R"({"Elements":[{"Count":01,"DropName":"Wood"}]})",
        R"({"Elements":[{"Count":-1,"DropName":"Wood"}]})",
        R"({"Elements":[{"Count":1.0,"DropName":"Wood"}]})",
        R"({"Elements":[{"Count":1e2,"DropName":"Wood"}]})",
        R"({"Elements":[{"Count":2147483648,"DropName":"Wood"}]})",
        R"({"Elements":[{"Count":1,"DropName":"W"},{"Count":2,"DropName":"W"}]})",
        R"({"Elements":[{"Level":4,"Stars":4}]})",
        R"({"Elements":[{"Level":4,"Stars":1},{"Level":4,"Stars":2}]})",
        R"({"Elements":[{"Id":"a","Level":1},{"Id":"a","Level":2}]})",
        R"({"Elements":[{"Count":1,"DropName":"Wood","Extra":1}]})",
        R"({"Elements":[{"Count":1}]})",
        R"({"Elements":[]}x)",
        R"({"Elements":[],})",
        R"({"Elements":[{"Count":1,"DropName":"Wood"},]})",
        R"({"Elements":["a",]})",
        "{\"Elements\":[\"\xff\"]}",
        "",
        "{",
    };
    return texts;
}

// What ReadSaveList gives must be what ParseSaveList gives, for every text and list kind, also when the list
// read into held longer and different records before.
template <class T>
void ExpectReadsAsTheFullReader(const std::vector<T>& held) {
    for (const std::string& text : Texts()) {
        SCOPED_TRACE(text);
        const ParsedSaveList<T> parsed = ParseSaveList<T>(text);
        // A new copy for each text, so the reader always starts from the held records and not from
        // what the previous text left.
        std::vector<T> read = held;
        // True is expected exactly when the full reader reports no problem.
        EXPECT_EQ(ReadSaveList(text, read), parsed.problem.empty());
        // Compared after a refusal too: the list must then hold what the full reader leaves in
        // Elements, not the records it came with.
        EXPECT_EQ(read, parsed.container.Elements);
    }
}

TEST(SaveRecords, TheReaderThatReusesMemoryAgreesWithTheFullReader) {
    // Three held records against at most two in any text, so a reader that overwrites but forgets
    // to shrink would leave the third behind. The single held upgrade further down covers the
    // opposite case, where the list has to grow.
    ExpectReadsAsTheFullReader<std::string>({"a long id that takes the heap", "x", "y"});
    ExpectReadsAsTheFullReader<StoreData>({{7, "a long drop name that takes the heap"}, {1, "x"}, {2, "y"}});
    ExpectReadsAsTheFullReader<LevelDrops>({{"gate", {{5, "Wood"}, {6, "Stone"}}}, {"other", {}}});
    ExpectReadsAsTheFullReader<TowerLevel>({{"t", 3}, {"u", 1}});
    ExpectReadsAsTheFullReader<LevelStars>({{1, 1}, {2, 2}, {3, 3}});
    ExpectReadsAsTheFullReader<UpgradeLevel>({{"speed", 2}});
}

// The text the JSON library made of the same records before the game wrote them itself.
std::string LibraryText(const std::vector<StoreData>& records) {
    // An explicit array matters for an empty list: a default-made JSON value would be written as
    // null instead of []. The ordered type keeps members in the order they are given, where the
    // library's plain type sorts them by name.
    nlohmann::ordered_json elements = nlohmann::ordered_json::array();
    for (const StoreData& r : records)
        elements.push_back(nlohmann::ordered_json{{"Count", r.Count}, {"DropName", r.DropName}});
    // -1 asks for no added whitespace, false leaves non-ASCII letters as UTF-8 bytes, and the
    // replace handler turns invalid bytes into U+FFFD where the default would throw.
    return nlohmann::ordered_json{{"Elements", elements}}.dump(
        -1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

TEST(SaveRecords, TheWrittenTextIsTheJsonLibrarysToTheByte) {
    // The last four names are broken UTF-8 of different kinds: a byte that is never valid, a
    // three-byte letter cut off at the end, a lead byte followed by a plain "(", and an encoded
    // surrogate. The name with a NUL gives its length of 5, since without it the string would end
    // at the NUL.
    const std::vector<std::string> names = {
        "Wood",
        "",
        "with space",
        "quote\"d",
        "back\\slash",
        "tab\tnew\nline",
        std::string("nul\0x", 5),
        "\x01\x1f\x7f",
        "W\xc3\xb6od",
        "\xe2\x82\xac",
        "bad\xff",
        "cut\xe2\x82",
        "\xc3(",
        "\xed\xa0\x80",
    };
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        // The good record behind the odd name shows that an error in the name did not run on into
        // the text after it; its count is the largest int.
        const std::vector<StoreData> records = {{1, name}, {2147483647, "Stone"}};
        EXPECT_EQ(SaveListText(records), LibraryText(records));
    }
    EXPECT_EQ(SaveListText(std::vector<StoreData>{}), LibraryText({}));
    // The library helper handles only flat records, so nested ones are compared with a literal.
    EXPECT_EQ(
        SaveListText(std::vector<LevelDrops>{{"gate", {{2, "Wood"}}}, {"pad", {}}}),
        R"({"Elements":[{"Id":"gate","Store":[{"Count":2,"DropName":"Wood"}]},{"Id":"pad","Store":[]}]})");
}

TEST(SaveRecords, ASaveAtEachPickupAllocatesNothingOnceItsTextIsAsLong) {
    ASSERT_TRUE(bench::AllocationCounterIsLive());
    std::vector<LevelDrops> records = {{"gate", {{3, "Wood"}, {1, "Stone"}}}, {"pad", {{9, "Gold"}}}};
    std::string text;
    // This first write and the first read below let the buffers grow; counting starts only after
    // both.
    WriteSaveListText(records, text);
    std::vector<LevelDrops> read;
    ASSERT_TRUE(ReadSaveList(text, read));
    const uint64_t before = bench::AllocationCount();
    for (int pickup = 0; pickup < 50; ++pickup) {
        // The count runs from 3 to 9 and stays one digit, so the text keeps its length and the
        // warmed buffers always suffice.
        records[0].Store[0].Count = 3 + pickup % 7;
        WriteSaveListText(records, text);
        ASSERT_TRUE(ReadSaveList(text, read));
    }
    EXPECT_EQ(bench::AllocationCount() - before, 0u);
    // Shows that the last round really carried the data; no allocations would mean little if the
    // reader had stopped filling the list.
    EXPECT_EQ(read, records);
}

}  // namespace
}  // namespace sf
