// The content check and load, from memory: the bundled content is loaded once, and each input
// (content_input.h) is checked and loaded over it in place of the bundled file of its name, against the
// assets and templates of the other files (the files that fields name are checked in the bundled folder).
// Every fault must come with the file it is in and what is wrong, no content may crash or hang the load, and
// what the input added to the world must be gone again after it. Thousands of inputs a second, so the seconds
// of a run explore; `content_play` loads the whole folder with the input in it and plays what passes.
#include "app/game_types.h"
#include "content/content_loader.h"
#include "content_input.h"
#include "engine/world.h"
#include "json_mutator.h"
#include "runtime/runtime.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

namespace {

struct Fixture {
    sf::TypeRegistry types;
    sf::Runtime runtime;
    std::unique_ptr<sf::LayeredContent> content;
    std::size_t bundledObjects = 0;
};

Fixture* g_fixture = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_fixture = new Fixture;
    sf::RegisterGameTypes(g_fixture->types);
    sf::ContentErrors errors;
    const std::vector<sf::ContentSource> bundled = sf::ReadContentFolder(STACKFORT_CONTENT_DIR, errors);
    if (!errors.Empty() || bundled.empty()) std::abort();
    g_fixture->content = std::make_unique<sf::LayeredContent>(g_fixture->runtime.world(), bundled,
                                                              STACKFORT_CONTENT_DIR, g_fixture->types);
    if (!g_fixture->content->Base().Ok()) std::abort();
    g_fixture->bundledObjects = g_fixture->runtime.world().ObjectCount();
    return 0;
}

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t maxSize,
                                               unsigned int seed) {
    return sf::fuzz::MutateInput(data, size, maxSize, seed, 1);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::optional<sf::fuzz::ContentInput> input = sf::fuzz::ReadContentInput(data, size);
    if (!input) return -1;
    const std::vector<sf::ContentError> errors =
        g_fixture->content->CheckOver({std::move(input->name), std::move(input->text)});
    for (const sf::ContentError& e : errors)
        if (e.file.empty() || e.message.empty()) std::abort();  // a fault a designer could not find
    if (g_fixture->runtime.world().ObjectCount() != g_fixture->bundledObjects)
        std::abort();  // the input stayed
    return 0;
}
