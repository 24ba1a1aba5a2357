// The content check on a folder, and the game on content the check calls sound. The input (content_input.h)
// goes into a copy of the bundled content on disk, which is checked as `stackfort content check` checks a
// folder; when the check finds nothing wrong, the game loads the content and plays the first second of the
// scene the file defines (the start scene for any other file) with the bot at the stick, the way
// `--autoplay` would. Slow: the `content` fuzzer explores the check and the load many times faster.
#include "app/game_types.h"
#include "bot/autoplay.h"
#include "content/content_check.h"
#include "content/content_loader.h"
#include "content_input.h"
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

Fixture* g_fixture = nullptr;

std::optional<std::string> ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

void RemoveCopy() {
    if (g_fixture != nullptr) fs::remove_all(g_fixture->folder);
}

void Play(const sf::LoadedContent& content, const std::string& sceneName) {
    sf::World& world = g_fixture->runtime.world();
    sf::MemorySettingsStore store;
    g_fixture->runtime.services().SetSettings(&store);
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
    g_fixture->runtime.services().Reset();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_fixture = new Fixture;
    g_fixture->folder = fs::temp_directory_path() / ("stackfort-content-fuzz-" + std::to_string(::getpid()));
    fs::remove_all(g_fixture->folder);
    fs::copy(STACKFORT_CONTENT_DIR, g_fixture->folder, fs::copy_options::recursive);
    std::atexit(RemoveCopy);
    sf::RegisterGameTypes(g_fixture->types);
    return 0;
}

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t maxSize,
                                               unsigned int seed) {
    return sf::fuzz::MutateInput(data, size, maxSize, seed, 1);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::optional<sf::fuzz::ContentInput> input = sf::fuzz::ReadContentInput(data, size);
    if (!input) return -1;

    const fs::path file = g_fixture->folder / input->name;
    const std::optional<std::string> original = ReadFile(file);
    WriteFile(file, input->text);

    std::ostringstream out, err;
    const int result =
        sf::RunContentCheck(g_fixture->runtime.world(), g_fixture->folder, g_fixture->types, out, err);
    if (result != 0 && result != 1) std::abort();
    if ((result == 0) != err.str().empty()) std::abort();  // a verdict without its reasons, or the reverse
    if (result == 0) {
        const sf::LoadedContent content =
            sf::LoadContentFolder(g_fixture->runtime.world(), g_fixture->folder, g_fixture->types);
        if (!content.Ok()) std::abort();  // the game refuses what the check passed
        Play(content, sf::fuzz::SceneOf(*input));
    }

    if (original)
        WriteFile(file, *original);
    else
        fs::remove(file);
    return 0;
}
