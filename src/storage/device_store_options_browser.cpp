#include "storage/device_store_options.h"

#include <emscripten.h>

namespace sf {
namespace {

// The page (web/pre.js) owns the copy into IndexedDB: it runs one at a time and coalesces the requests
// made meanwhile, so a burst of commits costs one copy after the one in flight.
EM_JS(void, PersistPageFiles, (), {
    if (Module.stackfortPersist) Module.stackfortPersist();
});

}  // namespace

SqliteStoreOptions DeviceStoreOptions() {
    return {.journal = SqliteJournal::Rollback, .afterCommit = [] { PersistPageFiles(); }};
}

}  // namespace sf
