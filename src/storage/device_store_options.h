#pragma once
#include "storage/sqlite_settings_store.h"

namespace sf {

/// How the game keeps its settings store on this platform: in a browser a rollback journal, each commit
/// copied from the page's memory file system into IndexedDB; elsewhere the defaults (the write-ahead log).
SqliteStoreOptions DeviceStoreOptions();

}  // namespace sf
