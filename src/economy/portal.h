#pragma once
#include "economy/take_drop.h"

namespace sf {

/// The level's exit: a deposit point that becomes active once its needs are met; walking into an active
/// portal wins the level.
class Portal : public TakeDrop {
public:
    static constexpr auto Fields() {
        return sf::Fields(TakeDrop::Fields(), Field{"portalActiveObjects", &Portal::portalActiveObjects});
    }

    bool IsActive() const { return isActive_; }

    void Start() override;

protected:
    void AfterTakenDrops(bool isInit) override;

private:
    std::vector<Ref<GameObject>> portalActiveObjects;
    bool isActive_ = false;
};

}  // namespace sf
