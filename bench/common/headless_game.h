#pragma once
// The game as a headless run has it, for the benchmarks on the bundled content: its services in memory, its
// types registered, the camera rig running and the random stream seeded, in a runtime of its own.
#include "analytics/recording_analytics.h"
#include "content/content_loader.h"
#include "content/type_registry.h"
#include "platform/haptics.h"
#include "render/camera_system.h"
#include "runtime/runtime.h"
#include "storage/memory_settings_store.h"

#include <span>
#include <string>

namespace sf::bench {

class HeadlessGame {
public:
    HeadlessGame();
    ~HeadlessGame();
    HeadlessGame(const HeadlessGame&) = delete;
    HeadlessGame& operator=(const HeadlessGame&) = delete;

    /// Reads and builds the bundled content, with `extra` files beside its own (a benchmark's scene). Not
    /// done on making, so a benchmark can time it.
    LoadedContent& LoadContent(std::span<const ContentSource> extra = {});
    /// The content loaded without errors.
    bool Ok() const { return content_.Ok(); }
    const GameObject& Template(const std::string& name) const { return *content_.Template(name); }
    const LoadedContent& content() const { return content_; }
    Runtime& runtime() { return runtime_; }
    CameraSystem& cameras() { return cameras_; }
    SettingsStore& settings() { return settings_; }
    Haptics& haptics() { return haptics_; }
    World& world() { return runtime_.world(); }

private:
    MemorySettingsStore settings_;
    RecordingEventAnalytics events_;
    RecordingProgressionAnalytics progression_;
    NullHaptics haptics_;
    TypeRegistry types_;
    LoadedContent content_;
    Runtime runtime_;                         // after what it points at, so it ends first
    CameraSystem cameras_{runtime_.world()};  // taken out of the runtime's world by the destructor
};

}  // namespace sf::bench
