// The content check and load, from memory: the input (content_input.h) takes its place among the bundled
// files, read once, and the whole set is loaded as `stackfort content check` and the game load a folder
// (the files that fields name are checked in the bundled folder). Every fault must come with the file it is
// in and what is wrong, and no content may crash or hang the load. Fast, so the seconds of a run explore;
// `content_play` also plays what passes.
#include "app/game_types.h"
#include "content/content_loader.h"
#include "content_input.h"
#include "engine/world.h"
#include "json_mutator.h"
#include "platform/layers.h"
#include "runtime/runtime.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

struct Fixture {
    sf::TypeRegistry types;
    sf::Runtime runtime;
    std::vector<sf::ContentSource> bundled;
};

Fixture* g_fixture = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_fixture = new Fixture;
    sf::RegisterGameTypes(g_fixture->types);
    sf::ContentErrors errors;
    g_fixture->bundled = sf::ReadContentFolder(STACKFORT_CONTENT_DIR, errors);
    if (!errors.Empty() || g_fixture->bundled.empty()) std::abort();
    return 0;
}

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t maxSize,
                                               unsigned int seed) {
    return sf::fuzz::MutateInput(data, size, maxSize, seed, 1);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::optional<sf::fuzz::ContentInput> input = sf::fuzz::ReadContentInput(data, size);
    if (!input) return -1;

    // In name order, as a folder is read.
    std::vector<sf::ContentSource> sources = g_fixture->bundled;
    const auto at =
        std::lower_bound(sources.begin(), sources.end(), input->name,
                         [](const sf::ContentSource& s, const std::string& n) { return s.name < n; });
    if (at != sources.end() && at->name == input->name)
        at->text = std::move(input->text);
    else
        sources.insert(at, {std::move(input->name), std::move(input->text)});

    const sf::LoadedContent content =
        sf::LoadContent(g_fixture->runtime.world(), sources, STACKFORT_CONTENT_DIR, g_fixture->types);
    for (const sf::ContentError& e : content.errors)
        if (e.file.empty() || e.message.empty()) std::abort();  // a fault a designer could not find
    g_fixture->runtime.world().Reset();
    sf::Layers::Reset();
    return 0;
}
