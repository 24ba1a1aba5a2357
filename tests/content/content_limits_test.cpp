// Content values the game could not survive are faults of the check, and the game's load refuses them with
// the same line: each case spoils one thing in a copy of the bundled content.
#include "app/game_types.h"
#include "content/content_check.h"
#include "content/content_loader.h"
#include "engine/current_world.h"
#include "engine/world.h"
#include "runtime/runtime.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

namespace sf {
namespace {

namespace fs = std::filesystem;

// Only ever copied from; the cases spoil the copy, so one case cannot affect the next.
const fs::path kBundled = STACKFORT_CONTENT_DIR;

// Binary mode keeps the bytes as they are, which the picture cases need. A file that cannot be
// opened gives an empty string, which Replace then reports as text not found.
std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

/// Replaces the first `from` in a file of the folder.
void Replace(const fs::path& file, const std::string& from, const std::string& to) {
    // Later matches stay as they were, so a case must quote enough text for the first match to be
    // the one it means.
    std::string text = ReadText(file);
    const auto at = text.find(from);
    // Fails when the bundled content has changed and no longer holds the text, rather than letting
    // a case run unspoilt. ASSERT leaves only this function, so the test body still goes on
    // afterwards.
    ASSERT_NE(at, std::string::npos) << from << " is not in " << file;
    text.replace(at, from.size(), to);
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the loader opens the file.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

// Adds no separator; callers put the comma in the text. The loot case repeats 999 entries with a
// comma and adds one without, which makes valid JSON with 1000 elements.
std::string Repeated(const std::string& text, int times) {
    std::string repeated;
    for (int i = 0; i < times; ++i) repeated += text;
    return repeated;
}

// One way to spoil the content and the fault it must cause.
struct SpoiltCase {
    // Also the source of the test's name, so its letters and digits must differ from those of each
    // other case.
    const char* what;
    // Gets the root of the test's own copy and changes files below it.
    std::function<void(const fs::path& folder)> spoil;
    std::string fault;  // a part of the one line the check prints for it
};

// GoogleTest finds this by argument type and prints the case's description; without it a failure
// would show the struct's raw bytes.
void PrintTo(const SpoiltCase& c, std::ostream* out) { *out << c.what; }

// The quoted JSON must match the bundled files to the letter, spaces and line breaks included.
// Whoever edits a quoted value there has to change the case here as well.
std::vector<SpoiltCase> SpoiltCases() {
    const auto replace = [](const std::string& file, const std::string& from, const std::string& to) {
        // Captures by value because the returned function runs long after this call; references to
        // the three strings would dangle by then.
        return [=](const fs::path& folder) { Replace(folder / file, from, to); };
    };
    // Faults that begin with a file name also pin down where the fault is reported; the shorter
    // ones pin only the field and the value. The index in parts[...] follows the text replaced:
    // the delay of 14 belongs to the first wave entry and 16 to the second. 1e-320 is above zero
    // yet far below the minimum of 1, so a mere test for zero would let it through. The needDrops
    // case puts 1000 entries in place of the first and leaves the rest of the list, hence 1001.
    return {
        {"a carried-stack grid too large",
         replace("templates/player.json", R"("gridSize": [2, 2])", R"("gridSize": [65536, 65536])"),
         "PlayerMoveController.gridSize: expected numbers from 1 to 64, got 65536"},
        {"a particle pool too large",
         replace("templates/effects.json", R"("maxParticles": 200)", R"("maxParticles": 2147483647)"),
         "ParticleSystem.maxParticles: expected a number from 0 to 10000, got 2147483647"},
        {"a particle rate too high",
         replace("templates/effects.json", R"("rateOverTime": 30)", R"("rateOverTime": 1e9)"),
         "ParticleSystem.rateOverTime: expected a number from 0 to 10000, got 1000000000"},
        {"a particle burst too large",
         replace("templates/effects.json", R"("burstCount": 80)", R"("burstCount": 2147483647)"),
         "ParticleSystem.burstCount: expected a number from 0 to 10000, got 2147483647"},
        {"an enemy wave too large",
         replace("scenes/level_3.json", R"("MaxSpawnCount": 5)", R"("MaxSpawnCount": 2000000000)"),
         "EnemyBase.parts[0].MaxSpawnCount: expected a number from 0 to 100, got 2000000000"},
        {"an enemy wave step that would overflow",
         replace("scenes/level_3.json", R"("SpawnCountStep": 1)", R"("SpawnCountStep": 2147483647)"),
         "EnemyBase.parts[0].SpawnCountStep: expected a number from -100 to 100, got 2147483647"},
        {"waves with no delay", replace("scenes/level_3.json", R"("SpawnDelay": 14)", R"("SpawnDelay": 0)"),
         "scenes/level_3.json: Goblin Camp: EnemyBase.parts[0].SpawnDelay: expected a number from 1 to "
         "86400, "
         "got 0"},
        {"waves with a negative delay",
         replace("scenes/level_3.json", R"("SpawnDelay": 16)", R"("SpawnDelay": -16)"),
         "EnemyBase.parts[1].SpawnDelay: expected a number from 1 to 86400, got -16"},
        {"waves with a denormal delay",
         replace("scenes/level_3.json", R"("SpawnDelay": 14)", R"("SpawnDelay": 1e-320)"),
         "EnemyBase.parts[0].SpawnDelay: expected a number from 1 to 86400, got 1e-320"},
        {"a need growth below nothing",
         replace("assets/progression.json", R"("CycleNeedGrowth": 4.5)", R"("CycleNeedGrowth": -1)"),
         "assets/progression.json: Progression: Progression.scenes[2].CycleNeedGrowth: expected a number "
         "from 0 "
         "to 10, got -1"},
        {"a tower that fires every frame",
         replace("templates/towers.json", R"("attackRate": 1.0)", R"("attackRate": 0)"),
         "GunTower.attackRate: expected a number from 0.05 to 86400, got 0"},
        {"a need repeated a thousand times",
         replace("scenes/level_3.json", R"("needDrops": [{"Drop": "Wood", "Count": 5},)",
                 R"("needDrops": [)" + Repeated(R"({"Drop": "Wood", "Count": 5},)", 1000)),
         "scenes/level_3.json: Recovery Point: RecoveryPlayerBase.needDrops: expected at most 64 elements, "
         "got "
         "1001"},
        {"loot repeated a thousand times",
         replace("templates/enemies.json", R"("loots": [{"Drop": "Wood", "Count": 1}])",
                 R"("loots": [)" + Repeated(R"({"Drop": "Wood", "Count": 1},)", 999) +
                     R"({"Drop": "Wood", "Count": 1}])"),
         "loots: expected at most 64 elements, got 1000"},
        {"an object far outside the world",
         replace("scenes/level_1.json", R"("position": [0, -0.5, 4])", R"("position": [1e9, -0.5, 4])"),
         "scenes/level_1.json: Ground: position: expected numbers from -1000 to 1000, got 1000000000"},
        {"a number beyond double range", replace("scenes/level_1.json", "[26, 1, 46]", "[26, 1, 1e999]"),
         "scenes/level_1.json: a number is out of range"},
        {"an empty start scene", replace("project.json", R"("startScene": "Start")", R"("startScene": "")"),
         "project.json: startScene: missing or empty"},
        {"no start scene",
         replace("project.json", R"(,
    "startScene": "Start")",
                 ""),
         "project.json: startScene: missing or empty"},
        {"a sprite file that is not there",
         replace("assets/items.json", "sprites/wood.png", "sprites/birch.png"),
         "assets/items.json: Wood Icon: Sprite.file: the file \"sprites/birch.png\" does not exist"},
        {"a sprite file that is not a picture",
         [](const fs::path& folder) { std::ofstream(folder / "sprites" / "wood.png") << "not a picture"; },
         "assets/items.json: Wood Icon: Sprite.file: the file \"sprites/wood.png\" is not a picture"},
        {"a sprite file cut short",
         [](const fs::path& folder) {
             // Has to be read in full before the next statement opens the same file and empties
             // it.
             const std::string png = ReadText(folder / "sprites" / "wood.png");
             // Keeping the first half leaves the start of the file intact, so it is still taken
             // for a picture, but a damaged one. The case before it writes plain text and gets "is
             // not a picture" instead.
             std::ofstream(folder / "sprites" / "wood.png", std::ios::binary | std::ios::trunc)
                 << png.substr(0, png.size() / 2);
         },
         "assets/items.json: Wood Icon: Sprite.file: the file \"sprites/wood.png\" is a damaged picture"},
        {"a sprite path that leaves the folder",
         replace("assets/items.json", "sprites/wood.png", "../../etc/passwd"),
         "assets/items.json: Wood Icon: Sprite.file: \"../../etc/passwd\" leaves the content folder"},
        {"an absolute sprite path", replace("assets/items.json", "sprites/wood.png", "/etc/passwd"),
         "assets/items.json: Wood Icon: Sprite.file: expected a file inside the content folder, relative to "
         "it, "
         "not \"/etc/passwd\""},
        {"a sprite path through a link out of the folder",
         [](const fs::path& folder) {
             // The path written into the content has no ".." and is relative, so its text alone
             // looks fine. Only following the link shows that it ends outside the folder.
             fs::create_directory_symlink("/etc", folder / "sprites" / "outside");
             Replace(folder / "assets" / "items.json", "sprites/wood.png", "sprites/outside/passwd");
         },
         "Sprite.file: \"sprites/outside/passwd\" leads out of the content folder"},
        {"a sprite that is a folder", replace("assets/items.json", "sprites/wood.png", "sprites"),
         "Sprite.file: the file \"sprites\" is a directory, not a file"},
        {"a shader file that is not there",
         replace("templates/level_kit.json", "shaders/lost_base.frag", "shaders/gone.frag"),
         "PostProcess.shader: the file \"shaders/gone.frag\" does not exist"},
        {"a content file that is a pipe",
         [](const fs::path& folder) {
             // Opening a pipe for reading blocks until something writes to it, and nothing does
             // here. A loader that opened the file before looking at its kind would hang instead
             // of reporting a fault.
             ASSERT_EQ(::mkfifo((folder / "scenes" / "zz.json").c_str(), 0600), 0);
         },
         "scenes/zz.json: is a pipe, not a file"},
        {"a content file that is a folder",
         [](const fs::path& folder) { fs::create_directory(folder / "scenes" / "zz.json"); },
         "scenes/zz.json: is a directory, not a file"},
        {"a content file that is a device",
         [](const fs::path& folder) { fs::create_symlink("/dev/zero", folder / "scenes" / "zz.json"); },
         "scenes/zz.json: is a device, not a file"},
        {"a content file too large",
         [](const fs::path& folder) {
             // 16 << 20 is 16777216, the limit named in the fault, so this file is exactly one
             // byte over it.
             std::ofstream(folder / "scenes" / "zz.json") << std::string((std::size_t{16} << 20) + 1, ' ');
         },
         "scenes/zz.json: is larger than 16777216 bytes"},
    };
}

// Gives each case a fresh copy of the bundled content, with the game's own types registered rather
// than the test ones.
class SpoiltContentTest : public ::testing::TestWithParam<SpoiltCase> {
protected:
    void SetUp() override {
        // The process id keeps test processes that run side by side out of each other's folders.
        // Cases within one process share the name, which works because they run one after another.
        folder_ = fs::temp_directory_path() / ("stackfort-limits-" + std::to_string(::getpid()));
        // Clears what an interrupted run with the same id may have left, so the copy starts from
        // nothing.
        fs::remove_all(folder_);
        fs::copy(kBundled, folder_, fs::copy_options::recursive);
        RegisterGameTypes(types_);
    }
    void TearDown() override {
        // Done here rather than left to destructors, so the world is emptied while the registry
        // and the runtime still exist.
        detail::CurrentWorld().Reset();
        Layers::Reset();
        // Removes symbolic links themselves without following them, so the cases that link to /etc
        // and /dev/zero leave those targets alone.
        fs::remove_all(folder_);
    }

    fs::path folder_;
    TypeRegistry types_;
    Runtime runtime_;  // last, so it ends first
};

// Runs the check first and picks the matching line from its error output, then loads the same
// folder as the game does and looks for that whole line among the errors.
TEST_P(SpoiltContentTest, TheCheckAndTheGameRefuseItWithTheSameLine) {
    const SpoiltCase& c = GetParam();
    c.spoil(folder_);

    std::ostringstream out, err;
    // The result 1 stands for content with faults, and the fault lines are read from err, not out.
    EXPECT_EQ(RunContentCheck(sf::detail::CurrentWorld(), folder_, types_, out, err), 1);
    std::istringstream lines(err.str());
    std::string line;
    // The empty body is intended: the condition does the work and stops at the first line with the
    // fault, leaving it in line. If none matches, line does not hold the fault when the loop ends,
    // and the next assertion fails.
    while (std::getline(lines, line) && line.find(c.fault) == std::string::npos) {
    }
    // Must be an ASSERT, since the comparison below uses line as the expected text.
    ASSERT_NE(line.find(c.fault), std::string::npos) << "expected a line with: " << c.fault << "\ngot:\n"
                                                     << err.str();

    const LoadedContent game = LoadContentFolder(sf::detail::CurrentWorld(), folder_, types_);
    EXPECT_FALSE(game.Ok());
    // Compares whole lines, although the case gives only a part, so any difference in wording
    // between the two paths fails. Further errors are allowed, as one spoilt value may cause more
    // than one.
    EXPECT_TRUE(std::any_of(game.errors.begin(), game.errors.end(), [&](const ContentError& e) {
        return e.ToString() == line;
    })) << line;
}

INSTANTIATE_TEST_SUITE_P(Cases, SpoiltContentTest, ::testing::ValuesIn(SpoiltCases()),
                         [](const ::testing::TestParamInfo<SpoiltCase>& param) {
                             // GoogleTest does not accept spaces or punctuation in these names, so
                             // only letters and digits are kept: "no start scene" becomes
                             // "nostartscene".
                             std::string name;
                             // The cast below is needed because isalnum is undefined for negative
                             // values, which a plain char can hold.
                             for (const char* p = param.param.what; *p != '\0'; ++p)
                                 if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                             return name;
                         });

}  // namespace
}  // namespace sf
