// The kill test's child: writes a storm of keys into a settings store and, after each setter (and its
// flush) has returned, reports the write's sequence number on stdout as 4 raw bytes. It never stops by
// itself; the test kills it.
#include "storage/sqlite_settings_store.h"
#include "storm_values.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: settings_store_writer DATA_DIR FIRST_SEQUENCE\n");
        return 2;
    }
    using namespace std::chrono_literals;
    // Short checkpoint thresholds, so kills also land inside checkpoints.
    sf::SqliteSettingsStore store(argv[1], {.checkpointPages = 8, .syncDelay = 2ms});
    for (uint32_t sequence = static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 10));; ++sequence) {
        const int slot = sf::storm::SlotOf(sequence);
        const std::string key = sf::storm::KeyOf(slot);
        switch (sf::storm::KindOf(slot)) {
            case sf::storm::Kind::String: store.SetString(key, sf::storm::StringValue(sequence)); break;
            case sf::storm::Kind::Int: store.SetInt(key, static_cast<int32_t>(sequence)); break;
            case sf::storm::Kind::Float: store.SetFloat(key, static_cast<float>(sequence)); break;
        }
        store.Flush();
        if (!store.LastError().empty()) {
            std::fprintf(stderr, "%s\n", store.LastError().c_str());
            return 1;
        }
        if (::write(STDOUT_FILENO, &sequence, sizeof sequence) != sizeof sequence) return 1;
    }
}
