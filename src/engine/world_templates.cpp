// Template copying: Instantiate copies an object tree and points the copied Refs into the copy.
#include "engine/runtime.h"
#include "engine/world.h"
#include "platform/log.h"
#include "platform/ref.h"

#include <unordered_map>

namespace sf {

namespace detail {
// Maps each original to its copy for one Instantiate call and collects the copied Refs that still
// need redirecting.
struct CloneContext {
    std::unordered_map<const GameObject*, GameObject*> objects;
    std::unordered_map<const Component*, Component*> components;
    struct Fixup {
        void* ref;
        void (*fix)(void*, const CloneContext&);
    };
    std::vector<Fixup> fixups;
};

void OnRefCopied(void* ref, void (*fix)(void*, const CloneContext&)) {
    Runtime* runtime = Runtime::CurrentOrNull();
    if (runtime == nullptr) return;
    // Copies made outside Instantiate find no clone in progress and are left as they are.
    if (CloneContext* context = runtime->world().CloneInProgress()) context->fixups.push_back({ref, fix});
}

GameObject* RemapObject(const CloneContext& context, GameObject* source) {
    auto it = context.objects.find(source);
    // Null tells the fix function that the target lies outside the copied tree.
    return it == context.objects.end() ? nullptr : it->second;
}

Component* RemapComponent(const CloneContext& context, Component* source) {
    auto it = context.components.find(source);
    return it == context.components.end() ? nullptr : it->second;
}
}  // namespace detail

GameObject& World::Instantiate(const GameObject& source, Vec3 position, Quat rotation, Transform* parent) {
    detail::CloneContext context;

    // Objects first, so every Ref into the source tree has somewhere to point.
    std::vector<std::pair<const GameObject*, GameObject*>> order;
    auto copyTree = [&](auto& self, const GameObject& from, Transform* under) -> GameObject& {
        GameObject& to = NewObject(from.name_, under, false);
        to.layer_ = from.layer_;
        to.activeSelf_ = from.activeSelf_;
        // NewObject worked out this flag before activeSelf_ was copied, so it is computed again. A
        // copy of a switched-off object stays inactive even under an active parent.
        to.activeInHierarchy_ =
            from.activeSelf_ && (under == nullptr || under->gameObject().ActiveInHierarchy());
        to.transform_.SetLocalPosition(from.transform_.LocalPosition());
        to.transform_.SetLocalRotation(from.transform_.LocalRotation());
        to.transform_.SetLocalScale(from.transform_.LocalScale());
        context.objects.emplace(&from, &to);
        order.emplace_back(&from, &to);
        for (Transform* child : from.transform_.Children()) self(self, child->gameObject(), &to.transform_);
        return to;
    };
    GameObject& root = copyTree(copyTree, source, parent);
    // Only the root is placed by the caller's position and rotation; the children keep their local
    // placement and follow it.
    root.transform_.SetPositionAndRotation(position, rotation);

    // Components next, with Ref copies recorded; then the recorded Refs are pointed into the copy.
    cloneContext_ = &context;
    for (auto [from, to] : order) {
        for (const auto& c : from->components_) {
            std::unique_ptr<Component> copy = c->type_->clone(*c);
            if (!copy) {
                Log(LogLevel::Error, "component %.*s on '%s' cannot be copied",
                    static_cast<int>(c->type_->name.size()), c->type_->name.data(), from->name_.c_str());
                continue;
            }
            context.components.emplace(c.get(), copy.get());
            copy->owner_ = to;
            copy->type_ = c->type_;
            // Copies take fresh numbers in the order of the originals, so ties in start order are
            // settled the same way as in the source tree.
            copy->sequence_ = nextSequence_++;
            to->components_.push_back(std::move(copy));
        }
    }
    // Cleared before the fixes run, so a Ref copied by a fix cannot add to the list being walked.
    cloneContext_ = nullptr;
    // Waits until every component is copied, because a Ref may point to a component that comes
    // later in the tree.
    for (const auto& f : context.fixups) f.fix(f.ref, context);

    // Awake hooks run only now, when the whole tree exists and its Refs have been fixed.
    for (auto [from, to] : order)
        for (const auto& c : to->components_) Awaken(*c);
    // Listeners hear of the copy after its Awake hooks, while its Start hooks are still queued.
    Instantiated.Invoke(source, root);
    return root;
}

}  // namespace sf
