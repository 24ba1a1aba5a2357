// The hook lists and the frame loop: starts, physics steps, ticks, routines, tweens and subsystems, in order.
#include "engine/frame_stats.h"
#include "engine/prefetch.h"
#include "engine/tween_engine.h"
#include "engine/world.h"
#include "platform/assert.h"

#include <algorithm>
#include <array>

namespace sf {
namespace {
bool ActiveAndEnabled(const Component& c) { return c.Enabled() && c.gameObject().ActiveInHierarchy(); }
}  // namespace

// ---- hook lists
// ---------------------------------------------------------------------------------------------

std::vector<Component*>& World::HookList::Bucket(int order) {
    auto it = std::lower_bound(buckets.begin(), buckets.end(), order,
                               [](const auto& bucket, int o) { return bucket.first < o; });
    if (it == buckets.end() || it->first != order) it = buckets.insert(it, {order, {}});
    return it->second;
}

void World::HookList::Add(Component& c) {
    std::vector<Component*>& list = Bucket(c.type().executionOrder);
    c.*place = static_cast<uint32_t>(list.size());
    list.push_back(&c);
}

void World::HookList::ReserveFor(std::span<GameObject* const> objects, uint32_t hook) {
    // Counted by execution order: a level's types use a handful of orders, and a tower built in play asks
    // for its shots' room in a frame that must not reach the heap for this tally.
    constexpr std::size_t kOrders = 16;
    std::array<std::pair<int, std::size_t>, kOrders> more{};
    std::size_t orders = 0;
    for (const GameObject* object : objects)
        for (const auto& c : object->Components()) {
            if ((c->type().hooks & hook) == 0) continue;
            const int order = c->type().executionOrder;
            std::size_t i = 0;
            while (i < orders && more[i].first != order) ++i;
            if (i == kOrders) continue;  // more orders than that: their lists grow as they fill
            if (i == orders) more[orders++] = {order, 0};
            ++more[i].second;
        }
    for (std::size_t i = 0; i < orders; ++i) {
        std::vector<Component*>& list = Bucket(more[i].first);
        list.reserve(list.size() + more[i].second);
    }
}

void World::HookList::Remove(Component& c) {
    for (auto& [order, list] : buckets) {
        if (order != c.type().executionOrder) continue;
        list[c.*place] = nullptr;
        ++holes;
        return;
    }
}

void World::HookList::Compact() {
    std::size_t entries = 0;
    for (const auto& [order, list] : buckets) entries += list.size();
    if (!WorthCompacting(holes, entries)) return;
    for (auto& [order, list] : buckets) CompactInOrder(list, place);
    holes = 0;
}

template <class Hook>
void World::ForEachActive(const std::vector<Component*>& list, Hook hook) {
    // The components of a crowd are spread over more memory than the caches hold, so each is fetched some
    // turns ahead in two stages: its first line, then, once that line (which names its type and object) has
    // arrived, the rest of it (up to a few lines) and its object.
    constexpr std::size_t kMaxBytes = 8 * kCacheLine;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i + 8 < list.size() && list[i + 8] != nullptr) Prefetch(list[i + 8]);
        if (i + 4 < list.size() && list[i + 4] != nullptr) {
            const Component& next = *list[i + 4];
            const auto* bytes = reinterpret_cast<const char*>(&next);
            const std::size_t size = std::min(next.type_->size, kMaxBytes);
            for (std::size_t offset = kCacheLine; offset < kMaxBytes; offset += kCacheLine)
                if (offset < size) Prefetch(bytes + offset);
            Prefetch(bytes + size - 1);
            PrefetchObject(*next.owner_);
        }
        Component* c = list[i];
        if (c == nullptr) continue;
        SF_ASSERT(c->wasActive_ == ActiveAndEnabled(*c), "a component's activity flag missed a change");
        if (c->wasActive_) hook(*c);
    }
}

// ---- frame loop
// ---------------------------------------------------------------------------------------------

void World::RunStarts() {
    // Starts may create objects whose starts are due too; go round until no ready start is left.
    for (;;) {
        startBatch_.clear();
        std::size_t kept = 0;
        for (Component* c : pendingStarts_) {
            if (c == nullptr) continue;
            if (ActiveAndEnabled(*c)) {
                startBatch_.push_back(c);
            } else {
                c->startPlace_ = static_cast<uint32_t>(kept);
                pendingStarts_[kept++] = c;
            }
        }
        pendingStarts_.resize(kept);
        if (startBatch_.empty()) return;
        // Creation order is unique, so a plain sort gives the stable order without a stable sort's buffer.
        std::sort(startBatch_.begin(), startBatch_.end(), [](const Component* a, const Component* b) {
            if (a->type_->executionOrder != b->type_->executionOrder)
                return a->type_->executionOrder < b->type_->executionOrder;
            return a->sequence_ < b->sequence_;
        });
        for (Component* c : startBatch_) {
            SF_ASSERT(!c->started_, "a component is queued to start a second time");
            c->startQueued_ = false;
            c->started_ = true;
            if (c->type_->hooks & kHookTick) tickList_.Add(*c);
            if (c->type_->hooks & kHookPhysicsTick) physicsTickList_.Add(*c);
        }
        for (std::size_t i = 0; i < startBatch_.size(); ++i) {
            Component* c = startBatch_[i];
            if (c != nullptr && (c->type_->hooks & kHookStart)) c->Start();
        }
    }
}

void World::RunPhysicsStep(float step) {
    {
        FrameStats::Scope timed(stats_, FrameSection::GameTicks);
        for (auto& [order, list] : physicsTickList_.buckets)
            ForEachActive(list, [step](Component& c) { c.PhysicsTick(step); });
    }
    for (Subsystem* s : subsystems_) {
        FrameStats::Scope timed(stats_, stats_ ? StatsSectionOf(*s) : FrameSection::Other);
        s->PhysicsStep(step);
    }
    FrameStats::Scope timed(stats_, FrameSection::Routines);
    scheduler_.ResumePhysicsWaiters(clock_.now);
}

FrameSection World::StatsSectionOf(const Subsystem& subsystem) const {
    for (const auto& [named, section] : statsSections_)
        if (named == &subsystem) return section;
    return FrameSection::Other;
}

void World::SetStatsSection(const Subsystem& subsystem, FrameSection section) {
    for (auto& [named, known] : statsSections_)
        if (named == &subsystem) {
            known = section;
            return;
        }
    statsSections_.emplace_back(&subsystem, section);
}

void World::RunFrame(float deltaSeconds) {
    if (stats_) stats_->BeginFrame(deltaSeconds);
    clock_.delta = deltaSeconds;
    clock_.fixedDelta = settings_.fixedStepSeconds;
    clock_.now += static_cast<double>(deltaSeconds);

    {
        FrameStats::Scope timed(stats_, FrameSection::Starts);
        RunStarts();
    }

    physicsAccumulator_ += static_cast<double>(deltaSeconds);
    const double step = static_cast<double>(settings_.fixedStepSeconds);
    int steps = 0;
    // A small tolerance keeps a frame delta that equals the step from skipping a tick to rounding.
    while (physicsAccumulator_ + 1e-9 >= step && steps < settings_.maxPhysicsStepsPerFrame) {
        physicsAccumulator_ -= step;
        ++steps;
        RunPhysicsStep(settings_.fixedStepSeconds);
    }
    if (steps == settings_.maxPhysicsStepsPerFrame) physicsAccumulator_ = std::min(physicsAccumulator_, step);

    {
        FrameStats::Scope timed(stats_, FrameSection::GameTicks);
        for (auto& [order, list] : tickList_.buckets)
            ForEachActive(list, [deltaSeconds](Component& c) { c.Tick(deltaSeconds); });
    }
    {
        FrameStats::Scope timed(stats_, FrameSection::Routines);
        scheduler_.ResumeFrameWaiters(clock_.now);
    }
    {
        FrameStats::Scope timed(stats_, FrameSection::Tweens);
        tweens_->Update(deltaSeconds);
    }
    for (Subsystem* s : subsystems_) {
        FrameStats::Scope timed(stats_, stats_ ? StatsSectionOf(*s) : FrameSection::Other);
        s->LateFrame(deltaSeconds);
    }
    for (Subsystem* s : subsystems_) {
        FrameStats::Scope timed(stats_, stats_ ? StatsSectionOf(*s) : FrameSection::Other);
        s->Render();
    }
    {
        FrameStats::Scope timed(stats_, FrameSection::Destruction);
        ProcessDestruction();
        if (!prewarmsQueued_.empty()) RunQueuedPrewarms();
    }
    if (sceneRequested_) {
        FrameStats::Scope timed(stats_, FrameSection::SceneLoad);
        sceneRequested_ = false;
        LoadSceneNow(requestedScene_);
    }
    ++clock_.frames;
    if (stats_) stats_->EndFrame();
}

void World::SetPaused(bool paused) {
    // The size is read again on each turn, so components that a hook adds to the scene are visited
    // as well.
    for (std::size_t i = 0; i < sceneComponents_.size(); ++i) {
        Component* c = sceneComponents_[i];
        if (c != nullptr && (c->type_->hooks & kHookPauseChange) && ActiveAndEnabled(*c))
            c->OnPauseChange(paused);
    }
}

void World::DispatchTriggerEnter(GameObject& object, Collider& other) {
    const ObjectId id = object.Id();
    // A hook may add components to the object; index rather than iterate, and stop if the object is gone.
    for (std::size_t i = 0; i < object.components_.size(); ++i) {
        if (!IsAlive(id) || !object.ActiveInHierarchy()) return;
        Component& c = *object.components_[i];
        // Only components that have been through RunStarts hear the trigger.
        if ((c.type_->hooks & kHookTriggerEnter) && c.started_) c.OnTriggerEnter(other);
    }
}

void World::AddSubsystem(Subsystem& subsystem, const char* typeKey) {
    subsystems_.push_back(&subsystem);
    subsystemsByType_.emplace_back(typeKey, &subsystem);
}

void World::RemoveSubsystem(Subsystem& subsystem) {
    std::erase(subsystems_, &subsystem);
    std::erase_if(subsystemsByType_, [&](const auto& entry) { return entry.second == &subsystem; });
    std::erase_if(statsSections_, [&](const auto& named) { return named.first == &subsystem; });
}

}  // namespace sf
