#pragma once
// The object world behind platform/: owns every scene object, template and shared asset, and runs the frame
// loop.
#include "engine/clock_state.h"
#include "engine/drawn_list.h"
#include "engine/figure_culling.h"
#include "engine/generational_pool.h"
#include "engine/scheduler.h"
#include "engine/service_set.h"
#include "engine/subsystem.h"
#include "platform/assert.h"
#include "platform/asset.h"
#include "platform/event.h"
#include "platform/input.h"
#include "platform/layers.h"
#include "platform/object.h"
#include "platform/particles.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace sf {

class Camera;
class FrameStats;
class TweenEngine;
class VirtualCamera;
enum class FrameSection : uint8_t;

namespace detail {
struct CloneContext;
}

/// Frame pacing as the game sets it and the window reports it, and how the overlay reads
/// (platform/display.h).
struct DisplaySettings {
    int targetFrameRate = 60;
    int vSyncCount = 1;
    int refreshRateHz = 60;
    float textScale = 1.0f;
    bool colourSafe = false;
    /// A rate the window does not know (0 or less) reads as 60 Hz.
    void SetRefreshRateHz(int hertz) { refreshRateHz = hertz > 0 ? hertz : 60; }
    /// A scale that is not a positive finite number draws the authored size.
    void SetTextScale(float scale) { textScale = scale > 0.0f && scale < 1e3f ? scale : 1.0f; }
};

/// The state behind platform/random.h.
struct RandomState {
    uint64_t state = 0x9E3779B97F4A7C15ull;
};

struct FrameSettings {
    float fixedStepSeconds = 0.02f;
    /// Physics steps one frame may run before the remaining time is dropped (a long hitch must not snowball).
    int maxPhysicsStepsPerFrame = 8;
};

/// Everything a running game changes below the adapters: the clock, display settings, the input frame, the
/// random state, the layer names, the services, the registers of awake particle effects and cameras, every
/// scene object, template and shared asset, and the subsystems that join the frame loop (physics, navigation,
/// cameras, rendering), each found by its type with GetSubsystem<T>(). Engine and adapter code reaches the
/// world through what it is given: a component through its object (World::Of), a subsystem through the world
/// that made it. Game code reaches it through the free functions of platform/, which act on the current world
/// (engine/current_world.cpp): a new world becomes current, and when it ends the one that was current when it
/// was made becomes current again, so worlds end in the reverse order of their making. Objects and references
/// of one world read as gone while another is current. Main thread only.
///
/// Frame order (RunFrame): pending start hooks (execution order, then creation order) -> physics steps at
/// the fixed step (physics-tick hooks, subsystems' PhysicsStep, routines waiting for the physics tick) ->
/// frame-tick hooks -> routines due this frame -> tweens -> subsystems' LateFrame -> subsystems' Render ->
/// deferred destruction (disable and teardown hooks, references expire) -> a requested scene load.
class World {
public:
    using SceneBuilder = std::function<void()>;

    /// Becomes the current world.
    World();
    /// Resets itself while current (teardown hooks still reach its services and subsystems), then gives
    /// back the world that was current when it was made.
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    /// Points platform/'s free functions at this world (for code that runs two side by side).
    void MakeCurrent();
    /// Resets the world with itself current (teardown hooks reach it through the free functions), then gives
    /// back the world that was current when it was made. For an owner whose parts must outlive the teardown
    /// hooks (the runtime's physics and navigation); the destructor does the same.
    void ResetWhileCurrent();
    /// Distinct for every world the process makes, so an id of one world never matches another's.
    uint32_t Serial() const { return serial_; }
    /// The world that made `object` (and so every component on it).
    static World& Of(const GameObject& object) { return *object.world_; }
    static World& Of(const Component& component) { return *component.gameObject().world_; }
    /// The world of the object `component` is attached to, or null before it is attached.
    static World* OfAttached(const Component& component) {
        return component.owner_ != nullptr ? component.owner_->world_ : nullptr;
    }

    // ---- the state behind platform/'s free functions ----------------------------------------------------
    const detail::ClockState& clock() const { return clock_; }
    DisplaySettings& display() { return display_; }
    InputFrame& input() { return input_; }
    RandomState& random() { return random_; }
    /// The names of the physics layers (platform/layers.h); index 0 is "Default".
    std::array<std::string, Layers::kCount>& layerNames() { return layerNames_; }
    ServiceSet& services() { return services_; }
    /// Every awake particle effect, so drawing them never searches the scene.
    std::vector<ParticleSystem*>& particleEffects() { return particleEffects_; }
    /// The camera's view as the animators of figures posed only on screen see it.
    FigureCulling& figureCulling() { return figureCulling_; }
    const FigureCulling& figureCulling() const { return figureCulling_; }
    /// Particle pools of destroyed effects, handed to the effects made next (engine/particles.cpp).
    std::vector<std::vector<Particle>>& spareParticlePools() { return spareParticlePools_; }
    /// Every awake camera and camera rig in creation order, so finding the main one never searches the scene.
    std::vector<Camera*>& cameras() { return cameras_; }
    std::vector<VirtualCamera*>& virtualCameras() { return virtualCameras_; }
    /// The first awake camera that is active and enabled, or null.
    Camera* MainCamera() const;

    // ---- objects --------------------------------------------------------------------------------------
    GameObject& CreateObject(std::string name, Transform* parent = nullptr);
    /// A template object: never active, never ticks, survives scene loads; a pattern for Instantiate.
    GameObject& CreateTemplate(std::string name, Transform* parent = nullptr);
    GameObject& Instantiate(const GameObject& source, Vec3 position, Quat rotation, Transform* parent);
    /// Raised by every Instantiate once the copy is awake, with the source and the copy: what the game makes
    /// can be watched from outside it (the sound cues listen).
    Event<const GameObject&, GameObject&> Instantiated;
    /// Readies the memory for `copies` copies of `source` held at once (objects kept for reuse and recycled
    /// component blocks), so a fight that holds that many reaches the heap no more as it makes them. The
    /// copies are made and freed again without waking: no hook runs, Instantiated is not raised.
    void Prewarm(const GameObject& source, std::size_t copies);
    /// Asks for Prewarm's room for `copies` copies of `source` beside everything else asked for in the same
    /// frame: at the end of the frame all that was asked for is copied at once, then freed, so the room a
    /// level's camps, towers and player ask for at their start adds up to what their fight holds together.
    void QueuePrewarm(const GameObject& source, std::size_t copies);
    void Destroy(GameObject& object, float delaySeconds);
    /// Ends the template `object` and its children at once, not at the end of a frame: for a template that
    /// was built only to be checked and that nothing refers to.
    void DestroyTemplateNow(GameObject& object);
    GameObject* Find(ObjectId id) const;
    /// True while the object `id` named is alive (its destruction has not taken effect).
    bool IsAlive(ObjectId id) const { return objects_.Contains(id); }
    /// Object slots in use or free: every live ObjectId's index is below it.
    std::size_t SlotCount() const { return objects_.SlotCount(); }
    void ForEachSceneComponent(bool (*visit)(Component&, void*), void* context) const;
    /// The scene's components of the drawing kind `role` that are active and enabled, in creation order; null
    /// entries are holes to step over. Includes what is destroyed this frame.
    std::span<Component* const> Drawn(DrawRole role) {
        return drawn_[static_cast<std::size_t>(role)].InOrder();
    }
    std::size_t ObjectCount() const { return objects_.LiveCount(); }

    // ---- frame loop -----------------------------------------------------------------------------------
    void SetFrameSettings(const FrameSettings& settings) { settings_ = settings; }
    const FrameSettings& Settings() const { return settings_; }
    void RunFrame(float deltaSeconds);
    void SetPaused(bool paused);
    /// Calls the trigger hook of every component on `object` (while the object is active).
    void DispatchTriggerEnter(GameObject& object, Collider& other);
    Scheduler& Routines() { return scheduler_; }
    TweenEngine& Tweens() { return *tweens_; }

    /// Joins `subsystem` to the frame loop (in the order added) and makes it what GetSubsystem<T>() finds for
    /// its own type T. Not owned: remove it before it ends.
    template <class T>
    void AddSubsystem(T& subsystem) {
        AddSubsystem(subsystem, &kSubsystemKey<T>);
    }
    void RemoveSubsystem(Subsystem& subsystem);
    /// The subsystem of type T added to this world. Asking for one it lacks is a programming error.
    template <class T>
    T& GetSubsystem() const {
        T* found = FindSubsystem<T>();
        SF_ASSERT(found != nullptr, "the world has no subsystem of the asked type");
        return *found;
    }
    /// The subsystem of type T added to this world, or null.
    template <class T>
    T* FindSubsystem() const {
        for (const auto& [key, subsystem] : subsystemsByType_)
            if (key == &kSubsystemKey<T>) return static_cast<T*>(subsystem);
        return nullptr;
    }

    /// Times each frame's sections into `stats` (engine/frame_stats.h); null, the default, times nothing.
    /// Not owned.
    void SetFrameStats(FrameStats* stats) { stats_ = stats; }
    FrameStats* Stats() const { return stats_; }
    /// The section a subsystem's calls are charged to; a subsystem not named here counts as Other.
    void SetStatsSection(const Subsystem& subsystem, FrameSection section);

    // ---- scenes ---------------------------------------------------------------------------------------
    void RegisterScene(std::string name, SceneBuilder builder);
    bool HasScene(std::string_view name) const;
    /// Loads at the end of the current frame.
    bool RequestSceneLoad(std::string_view name);
    /// Replaces the loaded scene now (start-up and tests; never from inside a hook).
    bool LoadSceneNow(std::string_view name);
    const std::string& ActiveSceneName() const { return activeScene_; }

    // ---- shared assets --------------------------------------------------------------------------------
    template <class T, class... Args>
    T& AddAsset(std::string name, Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T& asset = *owned;
        asset.SetName(name);
        assets_.push_back(std::move(owned));
        return asset;
    }
    /// The first asset of type T, or null.
    template <class T>
    T* FindAssetOfType() const {
        for (const auto& a : assets_)
            if (auto* typed = dynamic_cast<T*>(a.get())) return typed;
        return nullptr;
    }
    template <class T>
    T* FindAsset(std::string_view name) const {
        for (const auto& a : assets_)
            if (a->Name() == name)
                if (auto* typed = dynamic_cast<T*>(a.get())) return typed;
        return nullptr;
    }

    /// Removes a shared asset that nothing refers to any more (one built only to be checked).
    void RemoveAsset(const Asset& asset);

    /// Tears everything down (scene objects, templates, assets, routines, tweens, scenes) and restarts the
    /// clock: the state of a freshly started app. For tests and the app's exit.
    void Reset();

    // ---- used by GameObject, Component and Ref ---------------------------------------------------------
    /// Set while Instantiate copies components: copied Refs record themselves in it.
    detail::CloneContext* CloneInProgress() const { return cloneContext_; }
    static uint32_t SerialOf(const GameObject& object) { return object.world_->serial_; }
    void Attach(GameObject& object, std::unique_ptr<Component> component, const ComponentType& type);
    void RefreshActive(GameObject& root);
    void RefreshEnabled(Component& component);

private:
    /// Sets the component's activity flag and, if it changes, keeps its drawing kind's list in step.
    void SetWasActive(Component& component, bool active);
    /// One per subsystem type: its address tells the types apart without run-time type information.
    template <class T>
    static constexpr char kSubsystemKey = 0;

    struct Delayed {
        ObjectId id;
        double due;
    };

    /// Components of one execution order, in the order they started; destroyed ones are nulled so lists
    /// may be read while they change, and squeezed out at the end of a frame once they are an eighth of
    /// the list (see WorthCompacting). Each component keeps its place in the list (in the member `place`),
    /// so removal takes constant time.
    struct HookList {
        explicit HookList(uint32_t Component::*placeMember) : place(placeMember) {}
        uint32_t Component::*place;
        std::vector<std::pair<int, std::vector<Component*>>> buckets;
        std::size_t holes = 0;
        void Add(Component& c);
        void Remove(Component& c);
        void Compact();
        /// Room for the components among `objects` that take `hook`, beside those already listed.
        void ReserveFor(std::span<GameObject* const> objects, uint32_t hook);
        void Clear() {
            buckets.clear();
            holes = 0;
        }

    private:
        std::vector<Component*>& Bucket(int order);
    };

    GameObject& NewObject(std::string name, Transform* parent, bool isTemplate);
    detail::CloneContext& BeginClone();
    /// Copies the objects and components of `source` under `parent`, Refs pointed into the copy; not awake.
    GameObject& CopyTree(detail::CloneContext& context, const GameObject& source, Transform* parent);
    void Awaken(Component& component);
    void RunStarts();
    void RunPhysicsStep(float step);
    FrameSection StatsSectionOf(const Subsystem& subsystem) const;
    void ProcessDestruction();
    void DestroyNow(std::vector<GameObject*>& roots);
    void Release(GameObject& object);
    /// Every live object without a parent; with `sceneOnly`, templates left out.
    std::vector<GameObject*> Roots(bool sceneOnly) const;
    void CompactSceneComponents();
    /// Calls `hook` on each component of the hook list `list` that is active and enabled, in order.
    template <class Hook>
    static void ForEachActive(const std::vector<Component*>& list, Hook hook);
    /// Drops the nulls of `list`, keeping its order, and tells the components that moved their new place.
    static void CompactInOrder(std::vector<Component*>& list, uint32_t Component::*place);
    /// Squeezing a list renumbers every component after its first hole, which in a big scene reaches
    /// thousands of them spread over memory; stepping over holes costs the loops less until they are an
    /// eighth of the list.
    static bool WorthCompacting(std::size_t holes, std::size_t entries) {
        return holes > 0 && holes * 8 >= entries;
    }
    void UnloadScene();
    void AddSubsystem(Subsystem& subsystem, const char* typeKey);

    // The state first, so it outlives the objects whose teardown hooks read it.
    World* previous_;
    const uint32_t serial_;
    detail::ClockState clock_;
    DisplaySettings display_;
    InputFrame input_;
    RandomState random_;
    std::array<std::string, Layers::kCount> layerNames_{"Default"};
    ServiceSet services_;
    std::vector<ParticleSystem*> particleEffects_;
    FigureCulling figureCulling_;
    std::vector<std::vector<Particle>> spareParticlePools_;
    std::vector<Camera*> cameras_;
    std::vector<VirtualCamera*> virtualCameras_;

    FrameSettings settings_;
    GenerationalPool<std::unique_ptr<GameObject>, ObjectId> objects_;
    uint64_t nextSequence_ = 0;

    std::vector<Component*>
        sceneComponents_;  // creation order; nulled on release, compacted as hook lists are
    std::size_t sceneComponentHoles_ = 0;
    std::array<DrawnList, kDrawRoleCount> drawn_;  // by DrawRole; None's stays empty
    std::vector<Component*> pendingStarts_;
    std::vector<Component*> startBatch_;
    HookList tickList_;
    HookList physicsTickList_;
    detail::CloneContext* cloneContext_ = nullptr;
    std::vector<std::unique_ptr<detail::CloneContext>> cloneScratch_;  // one per depth of nested copying
    std::size_t cloneDepth_ = 0;
    /// Released objects, emptied, whose name, component list and child list keep their memory for the next
    /// objects made. Enough for what a fight makes and drops again within a few seconds, without keeping a
    /// whole unloaded scene's worth.
    static constexpr std::size_t kMaxSpareObjects = 4096;
    std::vector<std::unique_ptr<GameObject>> spareObjects_;

    std::vector<GameObject*> destroyQueue_;
    std::vector<Delayed> delayedDestroys_;
    std::vector<GameObject*> destroyBatch_;
    std::vector<std::pair<const GameObject*, std::size_t>> prewarmsQueued_;
    std::vector<GameObject*> prewarmTrees_;  // the copies of a run of prewarms, kept for its memory
    void RunQueuedPrewarms();
    std::vector<GameObject*> doomed_;

    Scheduler scheduler_;
    std::unique_ptr<TweenEngine> tweens_;
    std::vector<Subsystem*> subsystems_;
    std::vector<std::pair<const char*, Subsystem*>> subsystemsByType_;
    FrameStats* stats_ = nullptr;
    std::vector<std::pair<const Subsystem*, FrameSection>> statsSections_;

    std::unordered_map<std::string, SceneBuilder> scenes_;
    std::string activeScene_;
    std::string requestedScene_;
    bool sceneRequested_ = false;

    std::vector<std::unique_ptr<Asset>> assets_;
    double physicsAccumulator_ = 0.0;
};

}  // namespace sf
