// The content check, and the game on content the check calls sound. An input is one content file,
//     scenes/level_1.json
//     {"scene": "Level 1", ...}
// a name line and the file's text; it takes that file's place in a copy of the bundled content (or joins it,
// for a new name). The copy is checked as `stackfort content check` checks a folder; when the check finds
// nothing wrong, the game loads the content and plays the first second of the scene the file defines (the
// start scene for any other file) with the bot at the stick, the way `--autoplay` would.
#include "app/autoplay.h"
#include "app/game_types.h"
#include "content/content_check.h"
#include "content/content_loader.h"
#include "engine/world.h"
#include "json_mutator.h"
#include "platform/clock.h"
#include "platform/joystick.h"
#include "platform/layers.h"
#include "platform/random.h"
#include "runtime/runtime.h"
#include "storage/memory_settings_store.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <sstream>
#include <string>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr int kPlayedFrames = 60;

struct Fixture {
    fs::path folder;
    sf::TypeRegistry types;
    sf::Runtime runtime;
};

Fixture* fixture = nullptr;

std::optional<std::string> ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

void RemoveCopy() {
    if (fixture != nullptr) fs::remove_all(fixture->folder);
}

/// The names the loader reads: project.json and a .json file right inside one of its three folders.
bool IsContentName(const std::string& name) {
    static const std::regex pattern(R"((project\.json|(assets|templates|scenes)/[A-Za-z0-9_-]+\.json))");
    return std::regex_match(name, pattern);
}

void Play(const sf::LoadedContent& content, const std::string& sceneName) {
    sf::World& world = fixture->runtime.world();
    sf::MemorySettingsStore store;
    fixture->runtime.services().SetSettings(&store);
    sf::Random::Seed(1);
    if (world.LoadSceneNow(sceneName) || world.LoadSceneNow(content.startScene)) {
        sf::Autoplay bot;
        for (int frame = 0; frame < kPlayedFrames; ++frame) {
            sf::InputFrame frameInput;
            frameInput.move = bot.Steer(sf::Clock::Now());
            sf::Input::SetCurrent(frameInput);
            world.RunFrame(1.0f / 60.0f);
        }
    }
    sf::Input::SetCurrent({});
    world.Reset();
    sf::Layers::Reset();
    fixture->runtime.services().Reset();
}

/// The scene a scene file defines, or "" for any other file or text that names none.
std::string SceneOf(const std::string& name, const std::string& text) {
    if (!name.starts_with("scenes/")) return {};
    static const std::regex scene(R"re("scene"\s*:\s*"([^"\\]*)")re");
    std::smatch match;
    return std::regex_search(text, match, scene) ? match[1].str() : std::string();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fixture = new Fixture;
    fixture->folder = fs::temp_directory_path() / ("stackfort-content-fuzz-" + std::to_string(::getpid()));
    fs::remove_all(fixture->folder);
    fs::copy(STACKFORT_CONTENT_DIR, fixture->folder, fs::copy_options::recursive);
    std::atexit(RemoveCopy);
    sf::RegisterGameTypes(fixture->types);
    return 0;
}

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t maxSize,
                                               unsigned int seed) {
    return sf::fuzz::MutateInput(data, size, maxSize, seed, 1);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const auto newline = input.find('\n');
    if (newline == std::string::npos) return -1;
    const std::string name = input.substr(0, newline);
    if (!IsContentName(name)) return -1;
    const std::string text = input.substr(newline + 1);

    const fs::path file = fixture->folder / name;
    const std::optional<std::string> original = ReadFile(file);
    WriteFile(file, text);

    std::ostringstream out, err;
    const int result =
        sf::RunContentCheck(sf::detail::CurrentWorld(), fixture->folder, fixture->types, out, err);
    if (result != 0 && result != 1) std::abort();
    if ((result == 0) != err.str().empty()) std::abort();  // a verdict without its reasons, or the reverse
    if (result == 0) {
        const sf::LoadedContent content =
            sf::LoadContentFolder(sf::detail::CurrentWorld(), fixture->folder, fixture->types);
        if (!content.Ok()) std::abort();  // the game refuses what the check passed
        Play(content, SceneOf(name, text));
    }

    if (original)
        WriteFile(file, *original);
    else
        fs::remove(file);
    return 0;
}
