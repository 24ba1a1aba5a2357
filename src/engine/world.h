#pragma once
// The object world behind platform/: owns every scene object, template and shared asset, and runs the frame
// loop.
#include "engine/clock_state.h"
#include "engine/generational_pool.h"
#include "engine/scheduler.h"
#include "engine/subsystem.h"
#include "platform/asset.h"
#include "platform/event.h"
#include "platform/object.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace sf {

class FrameStats;
class TweenEngine;
enum class FrameSection : uint8_t;

namespace detail {
struct CloneContext;
}

struct FrameSettings {
    float fixedStepSeconds = 0.02f;
    /// Physics steps one frame may run before the remaining time is dropped (a long hitch must not snowball).
    int maxPhysicsStepsPerFrame = 8;
};

/// The objects of one Runtime (engine/runtime.h), which owns it. Game code reaches it through the free
/// functions of platform/; the app, tests and engine adapters use it directly.
///
/// Frame order (RunFrame): pending start hooks (execution order, then creation order) -> physics steps at
/// the fixed step (physics-tick hooks, subsystems' PhysicsStep, routines waiting for the physics tick) ->
/// frame-tick hooks -> routines due this frame -> tweens -> subsystems' LateFrame -> subsystems' Render ->
/// deferred destruction (disable and teardown hooks, references expire) -> a requested scene load.
class World {
public:
    using SceneBuilder = std::function<void()>;

    /// `runtimeSerial` tells this world's objects from those of other runtimes; the frame loop advances
    /// `clock`.
    World(uint32_t runtimeSerial, detail::ClockState& clock);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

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
    void Destroy(GameObject& object, float delaySeconds);
    GameObject* Find(ObjectId id) const;
    /// True while the object `id` named is alive (its destruction has not taken effect).
    bool IsAlive(ObjectId id) const { return objects_.Contains(id); }
    /// Object slots in use or free: every live ObjectId's index is below it.
    std::size_t SlotCount() const { return objects_.SlotCount(); }
    void ForEachSceneComponent(bool (*visit)(Component&, void*), void* context) const;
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

    void AddSubsystem(Subsystem& subsystem);
    void RemoveSubsystem(Subsystem& subsystem);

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

    /// Tears everything down (scene objects, templates, assets, routines, tweens, scenes) and restarts the
    /// clock: the state of a freshly started app. For tests and the app's exit.
    void Reset();

    // ---- used by GameObject, Component and Ref ---------------------------------------------------------
    /// Set while Instantiate copies components: copied Refs record themselves in it.
    detail::CloneContext* CloneInProgress() const { return cloneContext_; }
    static uint32_t RuntimeSerialOf(const GameObject& object) { return object.runtime_; }
    void Attach(GameObject& object, std::unique_ptr<Component> component, const ComponentType& type);
    void RefreshActive(GameObject& root);
    void RefreshEnabled(Component& component);

private:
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
        void Clear() {
            buckets.clear();
            holes = 0;
        }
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

    const uint32_t runtimeSerial_;
    detail::ClockState& clock_;
    FrameSettings settings_;
    GenerationalPool<std::unique_ptr<GameObject>, ObjectId> objects_;
    uint64_t nextSequence_ = 0;

    std::vector<Component*> sceneComponents_;  // creation order; nulled on release, compacted as hook lists are
    std::size_t sceneComponentHoles_ = 0;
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
    std::vector<GameObject*> doomed_;

    Scheduler scheduler_;
    std::unique_ptr<TweenEngine> tweens_;
    std::vector<Subsystem*> subsystems_;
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
