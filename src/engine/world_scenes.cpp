// The scene registry: registering, loading and unloading scenes, and resetting the whole world.
#include "engine/frame_stats.h"
#include "engine/tween_engine.h"
#include "engine/world.h"
#include "platform/assert.h"
#include "platform/log.h"

namespace sf {

// Registering a name again replaces its earlier builder.
void World::RegisterScene(std::string name, SceneBuilder builder) {
    SF_ASSERT(!name.empty() && builder, "a scene registered without a name or a builder");
    scenes_[std::move(name)] = std::move(builder);
}

bool World::HasScene(std::string_view name) const { return scenes_.contains(std::string(name)); }

// Only records the request; no builder runs here. A later accepted name overwrites an earlier one,
// while an unknown name leaves the earlier request standing.
bool World::RequestSceneLoad(std::string_view name) {
    if (!HasScene(name)) {
        Log(LogLevel::Warning, "there is no scene named '%.*s'", static_cast<int>(name.size()), name.data());
        return false;
    }
    requestedScene_ = name;
    sceneRequested_ = true;
    return true;
}

void World::UnloadScene() {
    for (Subsystem* s : subsystems_) s->SceneUnloading();
    // Templates are left out, so they outlive the scene.
    std::vector<GameObject*> roots = Roots(true);
    for (GameObject* root : roots) root->destroyRequested_ = true;
    // Scene objects already queued sit inside these trees and are released by DestroyNow; a
    // pointer left here would be released again by ProcessDestruction.
    destroyQueue_.clear();
    delayedDestroys_.clear();
    if (!roots.empty()) DestroyNow(roots);
    ProcessDestruction();  // whatever the teardown hooks destroyed on their way out
}

bool World::LoadSceneNow(std::string_view name) {
    auto it = scenes_.find(std::string(name));
    // An unknown name returns before the unload, so the current scene stays as it was.
    if (it == scenes_.end()) return false;
    UnloadScene();
    activeScene_ = it->first;
    physicsAccumulator_ = 0.0;
    it->second();
    // The navigation scene builds its mesh here: with stats on, that shows under navigation, not the load.
    for (Subsystem* s : subsystems_) {
        FrameStats::Scope timed(stats_, stats_ ? StatsSectionOf(*s) : FrameSection::Other);
        s->SceneLoaded();
    }
    if (stats_) stats_->LevelStarted();
    return true;
}

void World::Reset() {
    UnloadScene();
    for (GameObject* t : Roots(false)) {
        auto releaseTree = [this](auto& self, GameObject& object) -> void {
            // Release detaches the object from its parent, which shrinks this list and ends the
            // loop; iterating over the children directly would walk a list that changes
            // underneath.
            while (!object.transform_.Children().empty())
                self(self, object.transform_.Children().back()->gameObject());
            Release(object);
        };
        releaseTree(releaseTree, *t);
    }
    // Comes after the releases, since Release itself puts objects among the spares.
    spareObjects_.clear();
    scheduler_.Clear();
    tweens_->Clear();
    // Release writes nulls into this list and sceneComponents_ at stored places, so both must keep
    // their entries until then.
    pendingStarts_.clear();
    tickList_.Clear();
    physicsTickList_.Clear();
    sceneComponents_.clear();
    sceneComponentHoles_ = 0;
    for (DrawnList& list : drawn_) list.Clear();
    assets_.clear();
    scenes_.clear();
    activeScene_.clear();
    sceneRequested_ = false;
    physicsAccumulator_ = 0.0;
    settings_ = {};
    clock_ = {};
}

// Matches by address and frees the asset, so the caller's reference dangles afterwards; an asset
// not held here changes nothing.
void World::RemoveAsset(const Asset& asset) {
    std::erase_if(assets_, [&asset](const std::unique_ptr<Asset>& a) { return a.get() == &asset; });
}

}  // namespace sf
