// Template copying: Instantiate copies an object tree and points the copied Refs into the copy.
#include "engine/clone_context.h"
#include "engine/world.h"
#include "platform/log.h"
#include "platform/ref.h"

#include <algorithm>
#include <functional>
#include <memory>

namespace sf {

namespace detail {
namespace {
template <class T>
T* Remap(const std::vector<std::pair<const T*, T*>>& bySource, const T* source) {
    const auto it =
        std::lower_bound(bySource.begin(), bySource.end(), source,
                         [](const auto& pair, const T* key) { return std::less<>{}(pair.first, key); });
    return it != bySource.end() && it->first == source ? it->second : nullptr;
}

template <class Pairs>
void SortBySource(Pairs& pairs) {
    std::sort(pairs.begin(), pairs.end(),
              [](const auto& a, const auto& b) { return std::less<>{}(a.first, b.first); });
}
}  // namespace

GameObject* RemapObject(const CloneContext& context, GameObject* source) {
    return Remap(context.objectsBySource, static_cast<const GameObject*>(source));
}

Component* RemapComponent(const CloneContext& context, Component* source) {
    return Remap(context.componentsBySource, static_cast<const Component*>(source));
}
}  // namespace detail

namespace {
// Room for this many components and children in every copied object: a walker's root and the body of its
// figure hold five or six, and a kept object serves copies of any template, so less room would make a
// spare that last held a damage number grow its lists for the next walker, in every wave.
constexpr std::size_t kListRoom = 8;
}  // namespace

detail::CloneContext& World::BeginClone() {
    // A copy's awake hooks may instantiate too: each depth of nesting has its own scratch, kept for reuse.
    if (cloneDepth_ == cloneScratch_.size())
        cloneScratch_.push_back(std::make_unique<detail::CloneContext>());
    detail::CloneContext& context = *cloneScratch_[cloneDepth_++];
    context.Clear();
    return context;
}

GameObject& World::CopyTree(detail::CloneContext& context, const GameObject& source, Transform* parent) {
    // Objects first, so every Ref into the source tree has somewhere to point.
    auto copyTree = [&](auto& self, const GameObject& from, Transform* under) -> GameObject& {
        GameObject& to = NewObject(from.name_, under, false);
        to.layer_ = from.layer_;
        to.activeSelf_ = from.activeSelf_;
        to.activeInHierarchy_ =
            from.activeSelf_ && (under == nullptr || under->gameObject().ActiveInHierarchy());
        to.transform_.SetLocalPosition(from.transform_.LocalPosition());
        to.transform_.SetLocalRotation(from.transform_.LocalRotation());
        to.transform_.SetLocalScale(from.transform_.LocalScale());
        context.objects.emplace_back(&from, &to);
        // Released objects are kept and reused for later copies (World::Release), with the lists they had:
        // the same room in all of them lets any serve the next copy of a template of ordinary size.
        to.components_.reserve(std::max(from.components_.size(), kListRoom));
        to.transform_.children_.reserve(std::max(from.transform_.Children().size(), kListRoom));
        for (Transform* child : from.transform_.Children()) self(self, child->gameObject(), &to.transform_);
        return to;
    };
    GameObject& root = copyTree(copyTree, source, parent);

    // Components next, with Ref copies recorded; then the recorded Refs are pointed into the copy.
    cloneContext_ = &context;
    for (auto [from, to] : context.objects) {
        for (const auto& c : from->components_) {
            std::unique_ptr<Component> copy = c->type_->clone(*c);
            if (!copy) {
                Log(LogLevel::Error, "component %.*s on '%s' cannot be copied",
                    static_cast<int>(c->type_->name.size()), c->type_->name.data(), from->name_.c_str());
                continue;
            }
            context.componentsBySource.emplace_back(c.get(), copy.get());
            copy->owner_ = to;
            copy->type_ = c->type_;
            copy->sequence_ = nextSequence_++;
            to->components_.push_back(std::move(copy));
        }
    }
    cloneContext_ = nullptr;
    context.objectsBySource = context.objects;
    detail::SortBySource(context.objectsBySource);
    detail::SortBySource(context.componentsBySource);
    for (const auto& f : context.fixups) f.fix(f.ref, context);
    return root;
}

GameObject& World::Instantiate(const GameObject& source, Vec3 position, Quat rotation, Transform* parent) {
    detail::CloneContext& context = BeginClone();
    GameObject& root = CopyTree(context, source, parent);
    root.transform_.SetPositionAndRotation(position, rotation);
    for (auto [from, to] : context.objects)
        for (const auto& c : to->components_) Awaken(*c);
    --cloneDepth_;
    Instantiated.Invoke(source, root);
    return root;
}

void World::Prewarm(const GameObject& source, std::size_t copies) {
    QueuePrewarm(source, copies);
    RunQueuedPrewarms();
}

void World::QueuePrewarm(const GameObject& source, std::size_t copies) {
    if (copies > 0) prewarmsQueued_.emplace_back(&source, copies);
}

void World::RunQueuedPrewarms() {
    std::vector<GameObject*>& trees = prewarmTrees_;
    trees.clear();
    for (const auto& [source, copies] : prewarmsQueued_) {
        for (std::size_t i = 0; i < copies; ++i) {
            detail::CloneContext& context = BeginClone();
            CopyTree(context, *source, nullptr);
            for (auto [from, to] : context.objects) trees.push_back(to);
            --cloneDepth_;
        }
    }
    prewarmsQueued_.clear();
    // All copies exist at once before any is freed, so the kept objects and recycled blocks reach the count
    // asked for. Never awake, they are released as they are; children before parents.
    for (auto it = trees.rbegin(); it != trees.rend(); ++it) Release(**it);
    trees.clear();
}

}  // namespace sf
