/*
 * Checks that testing one changed file over already loaded content gives the same faults as
 * loading everything afresh with that file in it. Each case builds the changed file list, loads it
 * whole for the expected faults, resets the world, then loads the unchanged bundle as a base and
 * checks the file over it. The two fault lists must agree entry by entry, and the world must look
 * as the base load left it. A second test repeats passing and failing checks, then plays a scene
 * from the base to show it still works.
 */
#include "content_fixture.h"

#include "platform/scene.h"

#include <algorithm>
#include <ostream>

namespace sf::test {
namespace {

// The Turret sets no kind here; level 1 supplies it through an override, so a test can tell the
// placed value from the template's.
const char* const kTowers = R"({"templates": [{"name": "Tower", "components": [{"type": "Turret"}],
    "children": [{"name": "Head", "components": [{"type": "Mover"}]}]}]})";
// The count ties this file to the scenes: 2 needs both "Level 1" and "Level 2" to exist. Renaming
// a scene or raising the count therefore brings out a fault that no single file shows alone.
const char* const kLevels = R"({"assets": [{"type": "LevelList", "name": "Levels", "totalLevels": 2}]})";
// The "." key in the overrides addresses the placed object itself, so T1's own Turret gets the
// kind Wood.
const char* const kLevel1 = R"({"scene": "Level 1", "objects": [
    {"template": "Tower", "name": "T1", "overrides": {".": {"Turret": {"kind": "Wood"}}}},
    {"name": "Gate", "components": [{"type": "Point", "id": "gate-1"}]}]})";
const char* const kLevel2 = R"({"scene": "Level 2", "objects": [{"name": "Camp",
    "components": [{"type": "Mover", "kind": "Stone"}]}]})";

/// The kept content: a project, two asset files, templates and two level scenes that use them.
std::vector<ContentSource> Bundle() {
    // The file names matter as much as the texts: a case replaces the entry whose name it repeats,
    // and adds a file when no entry has that name.
    return {
        {"project.json", R"({"layers": {"Default": 0, "Player": 8, "Enemy": 9}, "startScene": "Level 1"})"},
        {"assets/kinds.json", kKinds},
        {"assets/levels.json", kLevels},
        {"templates/towers.json", kTowers},
        {"scenes/level_1.json", kLevel1},
        {"scenes/level_2.json", kLevel2}};
}

// One file to check, with the outcome expected of it. The fault text is matched as a substring, so
// the rest of the message may change without touching the table.
struct OverCase {
    const char* what;
    ContentSource file;
    const char* fault;  // a part of one fault's message, or null for none
};

// GoogleTest finds this by its name and argument type and prints the case's description when a
// case fails, instead of the raw bytes of the struct.
void PrintTo(const OverCase& c, std::ostream* out) { *out << c.what; }

class LayeredContentTest : public ContentTest, public ::testing::WithParamInterface<OverCase> {};

// A file checked over the kept content finds what the whole load of the content with that file in it finds,
// and leaves the world as the kept load made it.
TEST_P(LayeredContentTest, AFileOverTheKeptContentFindsWhatTheWholeLoadFindsAndLeavesNothingBehind) {
    // First build the list that the whole load sees. For "scenes/level_2.json" the text is swapped
    // in place and the list keeps its six files; "scenes/level_3.json" matches no name and becomes
    // a seventh.
    const OverCase& c = GetParam();
    std::vector<ContentSource> changed = Bundle();
    bool replaced = false;
    for (ContentSource& f : changed)
        if (f.name == c.file.name) {
            f.text = c.file.text;
            replaced = true;
        }
    if (!replaced) changed.push_back(c.file);
    // The expected faults come from an ordinary load in the same world. The reset after it has to
    // come before the layered load, or objects and assets of the changed content would mix with
    // the base and spoil the checks at the end.
    const std::vector<ContentError> whole = LoadContent(detail::CurrentWorld(), changed, ".", types).errors;
    ResetWorld();

    LayeredContent content(detail::CurrentWorld(), Bundle(), ".", types);
    // Stop here if the base has faults of its own: the comparison below is only meaningful over
    // content that loads without any.
    ASSERT_TRUE(content.Base().Ok());
    // Counted after the base load and before the check, so any object the check leaves behind
    // shows up as a difference.
    const std::size_t objects = detail::CurrentWorld().ObjectCount();
    const std::vector<ContentError> over = content.CheckOver(c.file);

    // This must be an assertion that ends the test, because the loop below uses one index for both
    // lists. Comparing by position also makes the order of the faults part of what is required.
    ASSERT_EQ(over.size(), whole.size());
    for (std::size_t i = 0; i < over.size(); ++i) EXPECT_EQ(over[i].ToString(), whole[i].ToString());
    if (c.fault == nullptr) {
        EXPECT_TRUE(over.empty());
    } else {
        // Equal lists alone would pass if both loads missed the fault, so the case's own text must
        // also turn up in at least one message.
        EXPECT_TRUE(
            std::any_of(over.begin(), over.end(),
                        [&c](const ContentError& e) { return e.message.find(c.fault) != std::string::npos; }))
            << "no fault says " << c.fault;
    }
    EXPECT_EQ(detail::CurrentWorld().ObjectCount(), objects);
    // These look for traces of particular cases. Two asset cases bring a Kind called "Iron", and
    // the project case puts "Drop" on layer 8, where the base has "Player".
    EXPECT_EQ(detail::CurrentWorld().FindAsset<Kind>("Iron"), nullptr);
    EXPECT_EQ(Layers::NameOf(8), "Player");
    EXPECT_FALSE(Layers::IndexOf("Drop").has_value());
}

// The cases cover each sort of file in the bundle except the kinds file, with sound and faulty
// variants. Several faults need two files to see, such as a scene name defined twice or a level
// count of 3 with two level scenes.
INSTANTIATE_TEST_SUITE_P(
    Cases, LayeredContentTest,
    ::testing::Values(
        OverCase{"a sound scene in place of its own",
                 {"scenes/level_2.json", R"({"scene": "Level 2", "objects": [{"template": "Tower"}]})"},
                 nullptr},
        OverCase{"a new scene file",
                 {"scenes/level_3.json", R"({"scene": "Level 3", "objects": [{"name": "A"}]})"},
                 nullptr},
        OverCase{"a scene placing a template no file has",
                 {"scenes/level_2.json", R"({"scene": "Level 2", "objects": [{"template": "Wall"}]})"},
                 "there is no template named \"Wall\""},
        OverCase{"a scene naming an asset no file has",
                 {"scenes/level_2.json",
                  R"({"scene": "Level 2", "objects": [{"name": "A", "components": [{"type": "Mover",
                      "kind": "Iron"}]}]})"},
                 "Iron"},
        OverCase{"a scene another file defines",
                 {"scenes/level_2.json", R"({"scene": "Level 1", "objects": []})"},
                 "is also defined in scenes/level_1.json"},
        OverCase{"a level scene renamed, leaving the level count short",
                 {"scenes/level_2.json", R"({"scene": "Camp", "objects": []})"},
                 "there is no scene \"Level 2\""},
        OverCase{"an asset file whose unique name another file's asset has",
                 {"assets/levels.json",
                  R"({"assets": [{"type": "LevelList", "name": "Levels", "totalLevels": 2},
                                 {"type": "Kind", "name": "Iron", "Name": "Wood"}]})"},
                 "must be unique among the assets"},
        OverCase{"an asset file asking for more levels than there are",
                 {"assets/levels.json",
                  R"({"assets": [{"type": "LevelList", "name": "Levels", "totalLevels": 3},
                                 {"type": "Kind", "name": "Iron", "Name": "Iron"}]})"},
                 "there is no scene \"Level 3\""},
        OverCase{"a template file in place of its own",
                 {"templates/towers.json",
                  R"({"templates": [{"name": "Tower", "components": [{"type": "Turret", "range": 4}]}]})"},
                 nullptr},
        OverCase{"a new template file with a broken component",
                 {"templates/walls.json",
                  R"({"templates": [{"name": "Wall", "components": [{"type": "Turret", "range": "far"}]}]})"},
                 "far"},
        OverCase{"a project naming other layers and a missing start scene",
                 {"project.json", R"({"layers": {"Default": 0, "Drop": 8}, "startScene": "Level 9"})"},
                 "there is no scene \"Level 9\""},
        OverCase{"a file that is not JSON", {"scenes/level_1.json", "{\"scene\": "}, "not valid JSON"}));

// After many files checked over it, the kept content still plays its own scenes.
TEST_F(ContentTest, TheKeptContentStillLoadsItsOwnSceneAfterFilesCheckedOverIt) {
    LayeredContent content(detail::CurrentWorld(), Bundle(), ".", types);
    ASSERT_TRUE(content.Base().Ok());
    // Repeating the pair of checks lets leftovers pile up if there are any, and puts a faulty file
    // after a sound one as well as before it.
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(
            content
                .CheckOver({"scenes/level_1.json", R"({"scene": "Level 1", "objects": [{"name": "Other"}]})"})
                .empty());
        // The template's name is a number instead of a string, so this check has to report a
        // fault.
        EXPECT_FALSE(content.CheckOver({"templates/towers.json", R"({"templates": [{"name": 3}]})"}).empty());
    }

    // Both the scene and the template file were checked over above, so playing "Level 1" now shows
    // which version of each the base holds.
    ASSERT_TRUE(detail::CurrentWorld().LoadSceneNow("Level 1"));
    EXPECT_EQ(FindIn<Point>("Other"), nullptr);
    const Turret* turret = FindIn<Turret>("T1");
    ASSERT_NE(turret, nullptr);
    ASSERT_NE(turret->kind, nullptr);
    // Wood comes from the override in the base's level 1, applied to a Turret from the base's
    // template file.
    EXPECT_EQ(turret->kind->Name, "Wood");
    EXPECT_NE(FindIn<Point>("Gate"), nullptr);
}

}  // namespace
}  // namespace sf::test
