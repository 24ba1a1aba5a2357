#pragma once
#include "platform/fields.h"
#include "platform/object.h"
#include "platform/ref.h"
#include "platform/routine.h"
#include "platform/tween.h"
#include "tutorial/tutorial_end_condition.h"

#include <vector>

namespace sf {

class DropInfo;
class PlayerMoveController;
class Resource;

/// Met when the player holds at least `count` items of `dropInfo` at once. While it is tracked, the arrow
/// bobs over the nearest node of that kind that can still be harvested.
class ResourceEndCondition : public TutorialEndCondition {
public:
    static constexpr auto Fields() {
        return sf::Fields(Field{"dropInfo", &ResourceEndCondition::dropInfo},
                          Field{"count", &ResourceEndCondition::count});
    }

    /// Expects the player to have started and the nodes to be active: the nodes are gathered once, here.
    void Track(Transform& arrow) override;
    void ForceStop() override;

    /// The node the arrow was last placed over (null before the first placement of a tracking).
    const Resource* LastClosestResource() const { return lastClosestResource.Get(); }

    const DropInfo* dropInfo = nullptr;
    int count = 1;

private:
    void OnChangePlayerStore();
    Routine PlayerUpdate();
    Resource* ClosestHarvestable() const;

    Ref<PlayerMoveController> player;
    RoutineHandle updateCoroutine;
    std::vector<Ref<Resource>> resources;
    Ref<GameObject> arrowTransform;
    Ref<Resource> lastClosestResource;
    TweenHandle sequence;
    bool isTracking = false;
};

}  // namespace sf
