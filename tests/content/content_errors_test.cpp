/*
 * Feeds small content projects, held as strings, to the loader and checks that what is wrong with
 * them is reported with the file, the object path, the field and a message. A table of broken
 * cases drives one parameterised test, which lays each case's files over a common base and looks
 * for the expected error. Separate tests fix the order of several errors, the scope of unique
 * fields and the report of a missing project file. The last part damages a sound sample by cutting
 * its files short and by swapping its values. Loads act on the shared current world, so the loops
 * reset it before each one.
 */
#include "content_fixture.h"
#include "engine/current_world.h"
#include "runtime/runtime.h"

#include "content/json_file.h"
#include "platform/scene.h"

#include <functional>

namespace sf::test {
namespace {

// The override cases in the table lean on this shape: "Turret" sits on the root and "Mover" on the
// child "Head". An override of "Head" that names "Turret" must therefore fail, as must one aimed
// at "Hed".
const char* const kTowers = R"({"templates": [{"name": "Tower", "components": [{"type": "Turret"}],
    "children": [{"name": "Head", "components": [{"type": "Mover"}]}]}]})";

/// A scene of one object "A" with the given components.
ContentSource SceneWith(const std::string& components) {
    // The argument is pasted in as raw JSON without escaping, so it may hold several entries
    // separated by commas, or deliberately bad ones. The file is always "scenes/s.json" and the
    // scene "S", which the expected errors and the check for leftover scenes rely on.
    return {"scenes/s.json",
            R"({"scene": "S", "objects": [{"name": "A", "components": [)" + components + "]}]}"};
}
ContentSource SceneOf(const std::string& objects) {
    // An empty argument gives a valid scene with no objects, which the duplicate scene case uses.
    return {"scenes/s.json", R"({"scene": "S", "objects": [)" + objects + "]}"};
}

/// An array holding an array ... `depth` deep.
std::string Nested(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

/// An object whose only child has an only child ... `depth` deep.
std::string NestedChildren(std::size_t depth) {
    // The text is built with loops, so a large depth costs no recursion here. A depth of 1 gives N
    // with the single child Leaf, so there are depth + 1 objects in all. Each level opens both an
    // object and an array, which means the JSON nests about twice as deep as the objects do.
    std::string text;
    for (std::size_t i = 0; i < depth; ++i) text += R"({"name": "N", "children": [)";
    text += R"({"name": "Leaf"})";
    for (std::size_t i = 0; i < depth; ++i) text += "]}";
    return text;
}

/// Templates "Chain 0" ... "Chain n-1", each a variant of the next.
ContentSource TemplateChain(int count) {
    // The loop stops one short of the count because the last entry has no "template" key and so
    // ends the chain. With a count of 3, "Chain 0" builds on "Chain 1", "Chain 1" on "Chain 2",
    // and "Chain 2" stands alone. The count must be at least 1.
    std::string text = R"({"templates": [)";
    for (int i = 0; i + 1 < count; ++i)
        text += R"({"template": "Chain )" + std::to_string(i + 1) + R"(", "name": "Chain )" +
                std::to_string(i) + R"("},)";
    text += R"({"name": "Chain )" + std::to_string(count - 1) + R"("}]})";
    // The entries lie side by side in one array, so the JSON itself stays shallow however long the
    // chain is. A chain of 200 therefore gets past the parser's limit of 128 and reaches the
    // separate limit of 64 on nested objects.
    return {"templates/chain.json", text};
}

// One row of the table. The description also becomes the test's name once everything but letters
// and digits is dropped, so two rows must still differ after that; GoogleTest refuses duplicate or
// empty names.
struct BrokenCase {
    const char* what;
    std::vector<ContentSource> files;  // added to the project, kinds and towers, replacing equal names
    ContentError expected;             // message: a part of the message
};

// GoogleTest finds this function by argument lookup and uses it to print the parameter; without it
// a failure would show the raw bytes of the struct.
void PrintTo(const BrokenCase& c, std::ostream* out) { *out << c.what; }

// Each expected error lists file, object path, field and message. Path and field are empty when
// the fault belongs to the whole file, as with a syntax error. For a duplicate, the later entry is
// blamed and the message names the earlier one: with id "x" on both A and B, the error is at B. A
// child without a name of its own shows as "?", as in "Loop/?". An override with a bad value is
// reported at the component field, "Turret.range", but one that finds no target is reported under
// "overrides".
std::vector<BrokenCase> BrokenCases() {
    // This must stay equal to the file name that SceneWith and SceneOf produce, because the file
    // of an error is compared exactly.
    const std::string s = "scenes/s.json";
    // Some rows rest on positions or limits. In the syntax error row the stray brace is on the
    // third line after two blanks, the nine characters of the quoted key, a colon, a blank and the
    // opening bracket, which makes it column 15 and gives "3:15". In the row for levels,
    // totalLevels is 2 and only "Level 1" exists, so "Level 2" is named. In the row for array
    // ranges, the first pair [1, 2] lies within 0.5 to 10 and the second does not, so the index is
    // 1.
    return {
        {"unknown component type",
         {SceneWith(R"({"type": "Mover2"})")},
         {s, "A", "components[0]", "unknown component type \"Mover2\" (did you mean \"Mover\"?)"}},
        {"asset type as a component",
         {SceneWith(R"({"type": "Kind"})")},
         {s, "A", "components[0]", "a shared-asset type is not a component: \"Kind\""}},
        {"component without a type",
         {SceneWith(R"({"moveSpeed": 1})")},
         {s, "A", "components[0]", "expected a component {\"type\": name, fields...}"}},
        {"unknown field",
         {SceneWith(R"({"type": "Mover", "moveSped": 1})")},
         {s, "A", "Mover.moveSped", "Mover has no field \"moveSped\" (did you mean \"moveSpeed\"?)"}},
        {"string for a float",
         {SceneWith(R"({"type": "Mover", "moveSpeed": "fast"})")},
         {s, "A", "Mover.moveSpeed", "expected a number, got \"fast\""}},
        {"null for a float",
         {SceneWith(R"({"type": "Mover", "moveSpeed": null})")},
         {s, "A", "Mover.moveSpeed", "expected a number, got null"}},
        {"fraction for an int",
         {SceneWith(R"({"type": "EveryKind", "count": 1.5})")},
         {s, "A", "EveryKind.count", "expected a 32-bit integer, got 1.5"}},
        {"int out of range",
         {SceneWith(R"({"type": "EveryKind", "count": 3000000000})")},
         {s, "A", "EveryKind.count", "expected a 32-bit integer, got 3000000000"}},
        {"unknown enum name",
         {SceneWith(R"({"type": "EveryKind", "tool": "Shovel"})")},
         {s, "A", "EveryKind.tool", "expected one of Sword, Pickaxe, Axe, got \"Shovel\""}},
        {"short vector",
         {SceneWith(R"({"type": "EveryKind", "offset": [1, 2]})")},
         {s, "A", "EveryKind.offset", "expected [x, y, z], got an array of 2"}},
        {"bad colour",
         {SceneWith(R"({"type": "EveryKind", "tint": "#12345g"})")},
         {s, "A", "EveryKind.tint", "expected a colour [r, g, b, a] or \"#rrggbb(aa)\", got \"#12345g\""}},
        {"fractional int pair",
         {SceneWith(R"({"type": "EveryKind", "gridSize": [1.5, 2]})")},
         {s, "A", "EveryKind.gridSize", "expected an integer pair [x, y]"}},
        {"curve keys out of order",
         {SceneWith(
             R"({"type": "EveryKind", "curve": [{"time": 1, "value": 0}, {"time": 0.5, "value": 1}]})")},
         {s, "A", "EveryKind.curve[1].time", "curve keys must be in increasing time order"}},
        {"curve key field",
         {SceneWith(R"({"type": "EveryKind", "curve": [{"time": 0, "valu": 1}]})")},
         {s, "A", "EveryKind.curve[0].valu", "Keyframe has no field \"valu\" (did you mean \"value\"?)"}},
        {"record that is not an object",
         {SceneWith(R"({"type": "EveryKind", "need": 5})")},
         {s, "A", "EveryKind.need", "expected an object with the fields of Count, got 5"}},
        {"array element of the wrong kind",
         {SceneWith(R"({"type": "EveryKind", "floats": [1, "x"]})")},
         {s, "A", "EveryKind.floats[1]", "expected a number, got \"x\""}},
        {"unknown layer in a mask",
         {SceneWith(R"({"type": "EveryKind", "mask": ["Player", "Enemys"]})")},
         {s, "A", "EveryKind.mask[1]",
          "no layer is named \"Enemys\" in project.json (did you mean \"Enemy\"?)"}},
        {"unknown object layer",
         {SceneOf(R"({"name": "A", "layer": "Water"})")},
         {s, "A", "layer", "expected a layer named in project.json, got \"Water\""}},
        {"bad rotation",
         {SceneOf(R"({"name": "A", "rotation": "north"})")},
         {s, "A", "rotation", "expected Euler degrees [x, y, z], got \"north\""}},
        {"enabled that is not a bool",
         {SceneWith(R"({"type": "Mover", "enabled": 1})")},
         {s, "A", "Mover.enabled", "expected true or false, got 1"}},
        {"dangling path",
         {SceneWith(R"({"type": "Mover", "target": "Nobody"})")},
         {s, "A", "Mover.target", "no object in this scene is at the path \"Nobody\""}},
        {"dangling relative path",
         {SceneWith(R"({"type": "Mover", "target": "./Nope"})")},
         {s, "A", "Mover.target", "no object in this scene is at the path \"A/Nope\""}},
        {"dangling id",
         {SceneWith(R"({"type": "Mover", "target": "#ghost"})")},
         {s, "A", "Mover.target", "no object in this scene has the id \"ghost\""}},
        {"empty reference",
         {SceneWith(R"({"type": "Mover", "target": ""})")},
         {s, "A", "Mover.target", "an empty reference; write null for none"}},
        {"malformed template reference",
         {SceneWith(R"({"type": "Mover", "target": {"templat": "Tower"}})")},
         {s, "A", "Mover.target", "a template reference is {\"template\": name}"}},
        {"reference to an unknown template",
         {SceneWith(R"({"type": "Mover", "target": {"template": "Towr"}})")},
         {s, "A", "Mover.target", "there is no template named \"Towr\""}},
        {"ambiguous path",
         {SceneOf(R"({"name": "Forest", "children": [{"name": "Tree"}, {"name": "Tree"}]},
                    {"name": "A", "components": [{"type": "Mover", "target": "Forest/Tree"}]})")},
         {s, "A", "Mover.target", "the path \"Forest/Tree\" names 2 objects"}},
        {"object without the component",
         {SceneOf(R"({"name": "A", "components": [{"type": "Mover", "partner": "B"}]}, {"name": "B"})")},
         {s, "A", "Mover.partner", "\"B\" has no Mover component"}},
        {"unknown asset",
         {SceneWith(R"({"type": "Mover", "kind": "Gold"})")},
         {s, "A", "Mover.kind", "there is no shared asset named \"Gold\""}},
        {"asset of another type",
         {{"assets/levels.json", R"({"assets": [{"type": "LevelList", "name": "Levels"}]})"},
          SceneWith(R"({"type": "Mover", "kind": "Levels"})")},
         {s, "A", "Mover.kind", "the asset \"Levels\" is not a Kind"}},
        {"asset referring to a scene object",
         {{"assets/vault.json", R"({"assets": [{"type": "Vault", "name": "Vault", "allMovers": ["A"]}]})"}},
         {"assets/vault.json", "Vault", "Vault.allMovers[0]", "a shared asset can refer only to templates"}},
        {"unknown asset type",
         {{"assets/x.json", R"({"assets": [{"type": "Knid", "name": "K"}]})"}},
         {"assets/x.json", "K", "type", "unknown asset type \"Knid\" (did you mean \"Kind\"?)"}},
        {"unknown asset field",
         {{"assets/x.json", R"({"assets": [{"type": "Kind", "name": "K", "Icn": "a"}]})"}},
         {"assets/x.json", "K", "Kind.Icn", "Kind has no field \"Icn\" (did you mean \"Icon\"?)"}},
        {"template path from outside the template",
         {{"templates/more.json",
           R"({"templates": [{"name": "Post",
                              "components": [{"type": "Mover", "target": "Tower/Head"}]}]})"}},
         {"templates/more.json", "Post", "Mover.target",
          "no object in this template is at the path \"Tower/Head\""}},
        {"placement of an unknown template",
         {SceneOf(R"({"template": "Towr", "name": "X"})")},
         {s, "X", "template", "there is no template named \"Towr\""}},
        {"template that contains itself",
         {{"templates/loop.json",
           R"({"templates": [{"name": "Loop", "children": [{"template": "Loop"}]}]})"}},
         {"templates/loop.json", "Loop/?", "template",
          "the template \"Loop\" would contain itself (Loop > Loop)"}},
        {"override of a missing object",
         {SceneOf(R"({"template": "Tower", "name": "T", "overrides": {"Hed": {"Mover": {}}}})")},
         {s, "T", "overrides.Hed", "the template has no object at \"Hed\""}},
        {"override of a missing component",
         {SceneOf(R"({"template": "Tower", "name": "T", "overrides": {"Head": {"Turret": {"range": 1}}}})")},
         {s, "T", "overrides.Head.Turret", "the template's object \"Head\" has no \"Turret\" component"}},
        {"bad override value",
         {SceneOf(R"({"template": "Tower", "name": "T", "overrides": {".": {"Turret": {"range": "far"}}}})")},
         {s, "T", "Turret.range", "expected a number, got \"far\""}},
        {"unknown key of a placement",
         {SceneOf(R"({"template": "Tower", "name": "T", "children": []})")},
         {s, "T", "children", "unknown key of a template placement"}},
        {"unknown key of an object",
         {SceneOf(R"({"name": "A", "compnents": []})")},
         {s, "A", "compnents", "unknown key of an object (did you mean \"components\"?)"}},
        {"object without a name",
         {SceneOf(R"({"components": []})")},
         {s, "", "name", "every object needs a \"name\""}},
        {"name with a slash",
         {SceneOf(R"({"name": "A/B"})")},
         {s, "", "name", "expected a non-empty name without '/'"}},
        {"children that are not an array",
         {SceneOf(R"({"name": "A", "children": {}})")},
         {s, "A", "children", "expected an array of object entries, got an object"}},
        {"duplicate id",
         {SceneOf(R"({"name": "A", "id": "x"}, {"name": "B", "id": "x"})")},
         {s, "B", "id", "the id \"x\" is already used by \"A\""}},
        {"unique field repeated in a scene, across derived types",
         {SceneOf(R"({"name": "A", "components": [{"type": "Point", "id": "p"}]},
                    {"name": "B", "components": [{"type": "Gate", "id": "p"}]})")},
         {s, "B", "Gate.id", "must be unique in the scene; \"p\" is also given to \"A\""}},
        {"unique field repeated by two placements",
         {{"templates/points.json",
           R"({"templates": [{"name": "Spot", "components": [{"type": "Point", "id": "x"}]}]})"},
          SceneOf(R"({"template": "Spot", "name": "S1"}, {"template": "Spot", "name": "S2"})")},
         {s, "S2", "Point.id", "must be unique in the scene; \"x\" is also given to \"S1\""}},
        {"unique asset field repeated",
         {{"assets/more.json", R"({"assets": [{"type": "Kind", "name": "Oak", "Name": "Wood"}]})"}},
         {"assets/more.json", "Oak", "Kind.Name",
          "must be unique among the assets; \"Wood\" is also given to \"Wood\""}},
        {"duplicate asset name",
         {{"assets/more.json", R"({"assets": [{"type": "Kind", "name": "Wood"}]})"}},
         {"assets/more.json", "Wood", "name", "another asset has this name, in assets/kinds.json"}},
        {"duplicate template name",
         {{"templates/more.json", R"({"templates": [{"name": "Tower"}]})"}},
         {"templates/more.json", "Tower", "name",
          "another template has this name, in templates/towers.json"}},
        {"duplicate scene name",
         {SceneOf(""), {"scenes/t.json", R"({"scene": "S", "objects": []})"}},
         {"scenes/t.json", "", "scene", "the scene \"S\" is also defined in scenes/s.json"}},
        {"level missing for the project's count",
         {{"project.json", R"({"layers": {"Enemy": 9}, "totalLevels": 2})"},
          {"scenes/l1.json", R"({"scene": "Level 1", "objects": []})"}},
         {"project.json", "", "totalLevels", "there is no scene \"Level 2\" (totalLevels is 2)"}},
        {"level missing for an asset's count",
         {{"assets/levels.json",
           R"({"assets": [{"type": "LevelList", "name": "Levels", "totalLevels": 1}]})"}},
         {"assets/levels.json", "Levels", "LevelList.totalLevels",
          "there is no scene \"Level 1\" (totalLevels is 1)"}},
        {"start scene missing",
         {{"project.json", R"({"layers": {}, "startScene": "Init"})"}},
         {"project.json", "", "startScene", "there is no scene \"Init\""}},
        {"layer index out of range",
         {{"project.json", R"({"layers": {"Enemy": 40}})"}},
         {"project.json", "", "layers.Enemy", "expected a layer index from 0 to 31, got 40"}},
        {"layer index named twice",
         {{"project.json", R"({"layers": {"Enemy": 9, "Foe": 9}})"}},
         {"project.json", "", "layers.Foe", "layer 9 already has a name"}},
        {"unknown project key",
         {{"project.json", R"({"layers": {}, "levels": 3})"}},
         {"project.json", "", "levels", "unknown key"}},
        {"wrong top level",
         {{"assets/x.json", "[]"}},
         {"assets/x.json", "", "", "expected {\"assets\": [...]} at the top"}},
        {"scene without objects",
         {{"scenes/s.json", R"({"scene": "S"})"}},
         {s, "", "", "expected {\"scene\": name, \"objects\": [...]} at the top"}},
        {"file outside the layout",
         {{"levels/x.json", "{}"}},
         {"levels/x.json", "", "", "not a content file"}},
        {"syntax error",
         {{"scenes/s.json", "{\n  \"scene\": \"S\",\n  \"objects\": [}\n"}},
         {s, "", "", "not valid JSON at 3:15"}},
        {"repeated key",
         {SceneOf(R"({"name": "A", "name": "B"})")},
         {s, "", "", "the key \"name\" appears twice"}},
        {"number beyond double range",
         {SceneWith(R"({"type": "EveryKind", "speed": 1e999})")},
         {s, "", "", "a number is out of range (number overflow parsing '1e999')"}},
        {"value nested past the parse limit",
         {SceneWith(R"({"type": "EveryKind", "rows": )" + Nested(100000) + "}")},
         {s, "", "", "values are nested more than 128 deep"}},
        {"objects nested past the parse limit",
         {SceneOf(NestedChildren(100000))},
         {s, "", "", "values are nested more than 128 deep"}},
        {"int above its range",
         {SceneWith(R"({"type": "EveryKind", "copies": 2147483647})")},
         {s, "A", "EveryKind.copies", "expected a number from 0 to 100, got 2147483647"}},
        {"int below its range",
         {SceneWith(R"({"type": "EveryKind", "copies": -1})")},
         {s, "A", "EveryKind.copies", "expected a number from 0 to 100, got -1"}},
        {"array element outside its range",
         {SceneWith(R"({"type": "EveryKind", "spans": [[1, 2], [3, 1e9]]})")},
         {s, "A", "EveryKind.spans[1]", "expected numbers from 0.5 to 10, got 1000000000"}},
        {"position beyond the world",
         {SceneOf(R"({"name": "A", "position": [1e9, 0, 0]})")},
         {s, "A", "position", "expected numbers from -1000 to 1000, got 1000000000"}},
        {"scale beyond the world",
         {SceneOf(R"({"name": "A", "scale": [1, -3e38, 1]})")},
         {s, "A", "scale", "expected numbers from -1000 to 1000, got -3e+38"}},
        {"placement beyond the world",
         {SceneOf(R"({"template": "Tower", "name": "T", "position": [0, 0, -2000]})")},
         {s, "T", "position", "expected numbers from -1000 to 1000, got -2000"}},
        {"templates placing each other past the nesting limit",
         {TemplateChain(200), SceneOf(R"({"template": "Chain 0", "name": "C"})")},
         {"templates/chain.json", "", "", "objects are nested more than 64 deep"}},
    };
}

// WithParamInterface supplies GetParam but is not itself a test class, so it is combined here with
// the fixture that supplies the loading helpers.
class BrokenContentTest : public ContentTest, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenContentTest, NamesTheFileObjectAndField) {
    const BrokenCase& c = GetParam();
    // These two files are the sound base that the cases refer to, for example by placing "Tower"
    // or by repeating the asset name "Wood".
    std::vector<ContentSource> files = {{"assets/kinds.json", kKinds}, {"templates/towers.json", kTowers}};
    for (const ContentSource& f : c.files) {
        // A case file with the name of one already in the list takes its place, so no name is
        // handed over twice; other files go to the end. A scene from SceneWith matches neither
        // base file and becomes the third entry.
        auto same = std::find_if(files.begin(), files.end(),
                                 [&](const ContentSource& g) { return g.name == f.name; });
        if (same != files.end())
            *same = f;
        else
            files.push_back(f);
    }
    const LoadedContent content = Load(files);
    EXPECT_FALSE(content.Ok());
    // File, path and field must match exactly, while the message needs only to contain the
    // expected part. "there is no template named "Towr"" thus matches even if a suggestion follows
    // it. Further errors are tolerated, since one fault can lead to others; the exact list is
    // tested separately below.
    const bool found = std::any_of(content.errors.begin(), content.errors.end(), [&](const ContentError& e) {
        return e.file == c.expected.file && e.path == c.expected.path && e.field == c.expected.field &&
               e.message.find(c.expected.message) != std::string::npos;
    });
    // When the expected error is not found, the failure text lists everything that was reported
    // instead.
    std::string all;
    for (const ContentError& e : content.errors) all += "\n  " + e.ToString();
    EXPECT_TRUE(found) << "expected: " << c.expected.ToString() << "\ngot:" << all;
    // A failed load must not leave a scene active either.
    EXPECT_TRUE(detail::CurrentWorld().ActiveSceneName().empty());
    EXPECT_FALSE(detail::CurrentWorld().HasScene("S"));  // broken content registers no scene
}

// The table is built once for the suite, and each row becomes a test of its own, so one failing
// row does not hide the others.
INSTANTIATE_TEST_SUITE_P(Cases, BrokenContentTest, ::testing::ValuesIn(BrokenCases()),
                         [](const ::testing::TestParamInfo<BrokenCase>& param) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names. Blanks, commas, hyphens and apostrophes are dropped, so
                             // "string for a float" becomes "stringforafloat".
                             std::string name;
                             // The cast is needed because isalnum is undefined for negative
                             // values, which a plain char can hold.
                             for (const char* p = param.param.what; *p != '\0'; ++p)
                                 if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                             return name;
                         });

TEST_F(ContentTest, EveryFaultIsReportedNotJustTheFirst) {
    // Five faults are spread over two files and two objects: one in the asset, two in A and two in
    // B.
    const LoadedContent content =
        Load({{"assets/kinds.json", R"({"assets": [{"type": "Kind", "name": "K", "Name": 3}]})"},
              SceneOf(R"({"name": "A", "components": [{"type": "Mover", "moveSpeed": "x", "kind": "Q"}]},
                                                  {"name": "B", "layer": "Sky",
                                                   "components": [{"type": "Nope"}]})")});
    std::vector<std::string> lines;
    for (const ContentError& e : content.errors) lines.push_back(e.ToString());
    // The whole list is compared, so an extra, missing or reordered error fails the test. B's
    // layer and component type come first although A stands before B in the file, because faults
    // of structure are reported ahead of faults in field values. Among the field values, the asset
    // comes before the scene, and A's two faults follow the order in which its fields are written.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "scenes/s.json: B: layer: expected a layer named in project.json, got \"Sky\"",
                         "scenes/s.json: B: components[0]: unknown component type \"Nope\"",
                         "assets/kinds.json: K: Kind.Name: expected a string, got 3",
                         "scenes/s.json: A: Mover.moveSpeed: expected a number, got \"x\"",
                         "scenes/s.json: A: Mover.kind: there is no shared asset named \"Q\"",
                     }));
}

TEST_F(ContentTest, UniqueFieldsMayRepeatAcrossScenesAndDifferInPlacements) {
    // Uniqueness is judged per scene and on the values left after overrides. The template gives
    // its Point no id, and the two placements in scene A set "one" and "two", so they do not
    // clash. Scene B may use "one" again. The table holds the opposite case, where both placements
    // keep the template's "x" and the second is rejected.
    LoadSound(
        {{"templates/points.json", R"({"templates": [{"name": "Spot", "components": [{"type": "Point"}]}]})"},
         {"scenes/a.json", R"({"scene": "A", "objects": [
                   {"template": "Spot", "name": "S1", "overrides": {".": {"Point": {"id": "one"}}}},
                   {"template": "Spot", "name": "S2", "overrides": {".": {"Point": {"id": "two"}}}}]})"},
         {"scenes/b.json", R"({"scene": "B", "objects": [
                   {"name": "P", "components": [{"type": "Point", "id": "one"}]}]})"}});
}

TEST_F(ContentTest, AMissingProjectFileIsReported) {
    const std::vector<ContentSource> files = {{"assets/kinds.json", kKinds}};
    // The loader is called directly with exactly this list, so that no project file is present.
    const LoadedContent content = LoadContent(sf::detail::CurrentWorld(), files, types);
    // This stops the test before the list is indexed, and it requires the missing project to give
    // one error rather than a series of them.
    ASSERT_EQ(content.errors.size(), 1u);
    EXPECT_EQ(content.errors[0].ToString(), "project.json: missing; it names the layers");
}

// ---- fuzz-ish: broken in every place, the load reports and never crashes -----------------------------

const char* const kRichScene = R"({"scene": "S", "objects": [
    {"name": "A", "id": "a", "layer": "Enemy",
     "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [1, 1, 1],
     "components": [{"type": "EveryKind", "flag": true, "count": 2, "speed": 1.5, "label": "x", "tool": "Axe",
        "offset": [1, 2, 3], "tint": "#ffffff", "turn": [0, 0, 0], "gridSize": [1, 2], "mask": ["Enemy"],
        "curve": [{"time": 0, "value": 0}, {"time": 1, "value": 1}], "kind": "Wood", "target": "#a",
        "mover": "B", "need": {"Drop": "Stone", "Count": 1}, "needs": [{"Drop": "Wood", "Count": 2}],
        "targets": ["B", "."], "rows": [[1, 2]], "upgrade": {"Tower": {"template": "Tower"}}}],
     "children": [{"name": "Child", "active": false}]},
    {"name": "B", "components": [{"type": "Mover", "target": "A/Child", "partner": "."}]},
    {"template": "Tower", "name": "T", "position": [0, 0, 5],
     "overrides": {"Head": {"Mover": {"moveSpeed": 2}}}}]})";

// Each call builds a fresh list, so a test can spoil one file and still read the untouched text
// from another call. The order is the same every time, which lets an index from one list be used
// on another. The project file is included, so it is damaged along with the rest.
std::vector<ContentSource> RichContent() {
    return {{"project.json", kProject},
            {"assets/kinds.json", kKinds},
            {"assets/vault.json",
             R"({"assets": [{"type": "Vault", "name": "V", "allMovers": [{"template": "Tower"}]}]})"},
            {"templates/towers.json", kTowers},
            {"scenes/s.json", kRichScene}};
}

// The two tests below mean something only if this one passes: if the sample were already faulty,
// each damaged variant would be reported whatever the damage did.
TEST_F(ContentTest, TheRichSampleIsSound) {
    const LoadedContent content = LoadSound(RichContent());
    EXPECT_TRUE(detail::CurrentWorld().LoadSceneNow("S"));
}

TEST_F(ContentTest, TruncatedFilesAreReportedWithoutACrash) {
    for (std::size_t file = 0; file < RichContent().size(); ++file) {
        const std::string text = RichContent()[file].text;
        // Cuts fall at 0, 3, 6 and so on, so the empty file is covered and the full text never is.
        // Expecting an error at each cut relies on the text ending with its closing brace: blanks
        // or a newline after it would let a late cut leave complete JSON, which loads without
        // error.
        for (std::size_t length = 0; length < text.size(); length += 3) {
            ResetWorld();
            std::vector<ContentSource> files = RichContent();
            files[file].text = text.substr(0, length);
            const LoadedContent content = LoadContent(sf::detail::CurrentWorld(), files, types);
            EXPECT_FALSE(content.Ok()) << files[file].name << " cut at " << length;
        }
    }
}

/// Replaces, one at a time, every value of every file with values of every other JSON type.
TEST_F(ContentTest, EveryValueOfTheWrongTypeIsReportedWithoutACrash) {
    // Besides one value of each simple type, the list has an empty and a mixed array, and an empty
    // and a filled object. The last entry is a well-formed template reference, so it also reaches
    // places where an object of that shape is accepted. Its nested braces make an object with one
    // key, whereas the arrays have to be asked for by name.
    const std::vector<Json> replacements = {nullptr,
                                            true,
                                            -1,
                                            2.5,
                                            "text",
                                            Json::array(),
                                            Json::array({1, "x"}),
                                            Json::object(),
                                            Json{{"template", "Tower"}}};
    // The two counters let the end of the test prove that the loops did real work and that the
    // outcomes were mixed.
    std::size_t loads = 0;
    std::size_t faulty = 0;
    for (std::size_t file = 0; file < RichContent().size(); ++file) {
        ContentErrors parseErrors;
        // The result is dereferenced without a test, which relies on the sample text being valid
        // JSON.
        const Json original = ParseJsonText(RichContent()[file].text, "x", parseErrors)->root;
        std::vector<Json::json_pointer> pointers;
        // It is held in a std::function because it calls itself by name, which a plain lambda
        // stored in auto cannot do.
        const std::function<void(const Json&, const Json::json_pointer&)> collect =
            [&](const Json& v, const Json::json_pointer& at) {
                // A value is recorded before its children, so containers are replaced as well as
                // the values inside them. For {"a": [1]} the pointers are the empty one, "/a" and
                // "/a/0". The empty pointer stands for the whole document, so the entire file gets
                // swapped too.
                pointers.push_back(at);
                if (v.is_object())
                    for (const auto& [k, child] : v.items()) collect(child, at / k);
                if (v.is_array())
                    for (std::size_t i = 0; i < v.size(); ++i) collect(v[i], at / i);
            };
        collect(original, Json::json_pointer());
        for (const Json::json_pointer& at : pointers) {
            for (const Json& replacement : replacements) {
                // An equal value would leave the file unchanged and count as a sound load, as with
                // true in place of the "flag" that is already true.
                if (original[at] == replacement) continue;
                // A variant that loads soundly registers its scenes and makes them active, and
                // these must not carry over into the next load.
                ResetWorld();
                std::vector<ContentSource> files = RichContent();
                // Starting from a new copy of the original keeps the damage to one value at a
                // time.
                Json changed = original;
                changed[at] = replacement;
                // The change is turned back into text so that it takes the loader's full path,
                // parsing included.
                files[file].text = changed.dump();
                const LoadedContent content = LoadContent(sf::detail::CurrentWorld(), files, types);
                ++loads;
                // Either outcome is accepted for a single variant, but each has a duty: a rejected
                // one must explain every error, and an accepted one must really load.
                if (!content.Ok()) {
                    ++faulty;
                    for (const ContentError& e : content.errors) EXPECT_FALSE(e.message.empty());
                } else {
                    // Content that passes without errors has to build its scenes as well, so a bad
                    // value that slipped through can still show up here.
                    for (const std::string& scene : content.scenes)
                        EXPECT_TRUE(detail::CurrentWorld().LoadSceneNow(scene));
                }
            }
        }
    }
    // Most replacements break something; a few fit (a number where a number goes, null for a reference).
    EXPECT_GT(loads, 500u);
    // More than four fifths must be rejected. The division rounds down, so 501 loads give a bound
    // of 400 and need at least 401 faulty ones.
    EXPECT_GT(faulty, loads * 8 / 10);
    // At least one variant must be accepted, or a loader that rejected everything would pass.
    EXPECT_LT(faulty, loads);
}

}  // namespace
}  // namespace sf::test
