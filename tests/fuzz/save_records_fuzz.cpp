// The saved records' JSON, as the game and `stackfort save` read it. An input is a stored text, read as each
// kind of list. What is accepted must keep the records' rules, and writing it back must give a text that
// reads as the same records and writes as the same text again.
#include "core/save_records.h"
#include "json_mutator.h"

#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

namespace {

bool Sound(const std::string&) { return true; }
bool Sound(const sf::StoreData& record) { return record.Count >= 1; }
bool Sound(const sf::TowerLevel& record) { return record.Level >= 1; }

bool Sound(const std::vector<sf::StoreData>& list) {
    std::set<std::string> names;
    for (const sf::StoreData& record : list)
        if (!Sound(record) || !names.insert(record.DropName).second) return false;
    return true;
}

bool Sound(const sf::LevelDrops& record) { return Sound(record.Store); }

template <class T>
void CheckRoundTrip(std::string_view text) {
    const sf::ParsedSaveList<T> parsed = sf::ParseSaveList<T>(text);
    if (!parsed.problem.empty()) {
        if (!parsed.container.Elements.empty()) std::abort();  // a refused text yields nothing
        return;
    }
    for (const T& element : parsed.container.Elements)
        if (!Sound(element)) std::abort();
    if constexpr (std::is_same_v<T, sf::StoreData>)
        if (!Sound(parsed.container.Elements)) std::abort();

    const std::string written = sf::SaveListText(parsed.container.Elements);
    const sf::ParsedSaveList<T> reread = sf::ParseSaveList<T>(written);
    if (!reread.problem.empty() || reread.container != parsed.container) std::abort();
    if (sf::SaveListText(reread.container.Elements) != written) std::abort();
}

}  // namespace

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t maxSize,
                                               unsigned int seed) {
    return sf::fuzz::MutateInput(data, size, maxSize, seed, 0);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    CheckRoundTrip<std::string>(text);
    CheckRoundTrip<sf::StoreData>(text);
    CheckRoundTrip<sf::LevelDrops>(text);
    CheckRoundTrip<sf::TowerLevel>(text);
    return 0;
}
