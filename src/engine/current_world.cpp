// The one mutable global, the world platform/'s free functions act on, and every engine function that reads
// it: the free functions that only hand their call on to the current world, the liveness test of Ref, and
// the making and ending of worlds, which switch it.
#include "engine/current_world.h"

#include "engine/clone_context.h"
#include "engine/tween_engine.h"
#include "engine/world.h"
#include "platform/assert.h"
#include "platform/camera.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/joystick.h"
#include "platform/ref.h"
#include "platform/scene.h"
#include "platform/services.h"

#include <atomic>
#include <utility>

namespace sf {
namespace {
World* g_current = nullptr;
// Hands out distinct serials; it holds no game state.
std::atomic<uint32_t> g_nextSerial{1};
}  // namespace

namespace detail {

World& CurrentWorld() {
    SF_ASSERT(g_current != nullptr, "a free function of platform/ was called while no world exists");
    return *g_current;
}

World* CurrentWorldOrNull() { return g_current; }

RandomState& CurrentRandom() { return CurrentWorld().random(); }
std::array<std::string, Layers::kCount>& CurrentLayerNames() { return CurrentWorld().layerNames(); }
TweenEngine& CurrentTweens() { return CurrentWorld().Tweens(); }

// A Ref or an id is given no world: it is alive in the current one or nowhere.
bool IsAlive(ObjectId id) { return g_current != nullptr && g_current->IsAlive(id); }

bool IsAlive(uint32_t runtime, ObjectId id) {
    return g_current != nullptr && g_current->Serial() == runtime && g_current->IsAlive(id);
}

std::size_t ObjectSlotCount() { return g_current != nullptr ? g_current->SlotCount() : 0; }

void OnRefCopied(void* ref, void (*fix)(void*, const CloneContext&)) {
    // A copied Ref is given no world; a copy is made only inside the current world's Instantiate.
    if (g_current == nullptr) return;
    if (CloneContext* context = g_current->CloneInProgress()) context->fixups.push_back({ref, fix});
}

void ForEachSceneComponent(bool (*visit)(Component&, void*), void* context) {
    CurrentWorld().ForEachSceneComponent(visit, context);
}

}  // namespace detail

// ---- making and ending worlds ---------------------------------------------------------------------------

World::World()
    : previous_(std::exchange(g_current, this)),
      serial_(g_nextSerial.fetch_add(1)),
      tickList_(&Component::tickPlace_),
      physicsTickList_(&Component::physicsTickPlace_),
      tweens_(std::make_unique<TweenEngine>()) {
    spareObjects_.reserve(kMaxSpareObjects);
}

World::~World() { ResetWhileCurrent(); }

void World::MakeCurrent() { g_current = this; }

void World::ResetWhileCurrent() {
    // Teardown hooks of this world's objects call the free functions, which must reach this world.
    g_current = this;
    Reset();
    g_current = previous_;
}

// ---- the free functions that hand their call on to the current world --------------------------------------

GameObject& CreateObject(std::string name, Transform* parent) {
    return detail::CurrentWorld().CreateObject(std::move(name), parent);
}
bool LoadScene(std::string_view name) { return detail::CurrentWorld().RequestSceneLoad(name); }
const std::string& ActiveSceneName() { return detail::CurrentWorld().ActiveSceneName(); }
bool SceneExists(std::string_view name) { return detail::CurrentWorld().HasScene(name); }

Camera* Camera::Main() { return detail::CurrentWorld().MainCamera(); }

namespace Clock {
double Now() { return detail::CurrentWorld().clock().now; }
float DeltaTime() { return detail::CurrentWorld().clock().delta; }
float FixedDeltaTime() { return detail::CurrentWorld().clock().fixedDelta; }
uint64_t FrameCount() { return detail::CurrentWorld().clock().frames; }
}  // namespace Clock

namespace Display {
void SetTargetFrameRate(int framesPerSecond) {
    detail::CurrentWorld().display().targetFrameRate = framesPerSecond;
}
int TargetFrameRate() { return detail::CurrentWorld().display().targetFrameRate; }
void SetVSyncCount(int count) { detail::CurrentWorld().display().vSyncCount = count; }
int VSyncCount() { return detail::CurrentWorld().display().vSyncCount; }
int RefreshRateHz() { return detail::CurrentWorld().display().refreshRateHz; }
void SetRefreshRateHz(int hertz) { detail::CurrentWorld().display().SetRefreshRateHz(hertz); }
void SetTextScale(float scale) { detail::CurrentWorld().display().SetTextScale(scale); }
float TextScale() { return detail::CurrentWorld().display().textScale; }
void SetColourSafe(bool on) { detail::CurrentWorld().display().colourSafe = on; }
bool ColourSafe() { return detail::CurrentWorld().display().colourSafe; }
}  // namespace Display

namespace Input {
const InputFrame& Current() { return detail::CurrentWorld().input(); }
void SetCurrent(const InputFrame& frame) { detail::CurrentWorld().input() = frame; }
}  // namespace Input

namespace Services {
SettingsStore& Settings() { return detail::CurrentWorld().services().Settings(); }
EventAnalytics& Events() { return detail::CurrentWorld().services().Events(); }
ProgressionAnalytics& Progression() { return detail::CurrentWorld().services().Progression(); }
Haptics& Haptic() { return detail::CurrentWorld().services().Haptic(); }
}  // namespace Services

}  // namespace sf
