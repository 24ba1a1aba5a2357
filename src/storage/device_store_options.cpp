/*
 * Leaves each store option at the default its declaration gives.
 */
#include "storage/device_store_options.h"

namespace sf {

SqliteStoreOptions DeviceStoreOptions() { return {}; }

}  // namespace sf
