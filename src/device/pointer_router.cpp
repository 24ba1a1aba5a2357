/*
 * Routes each pointer by where its press landed: the hit regions are tried first, and only a miss
 * can start the joystick. A button press is remembered by pointer until its release, which sets
 * clicked_ if the same region is under it; TakeClick then hands that id over once.
 */
#include "device/pointer_router.h"

#include <algorithm>
#include <utility>

namespace sf {

void PointerRouter::SetHitRegions(std::span<const HitRegion> regions) {
    regions_.assign(regions.begin(), regions.end());
}

const HitRegion* PointerRouter::RegionAt(Vec2 position) const {
    // Later regions are drawn over earlier ones, so they take the tap.
    const auto it = std::find_if(regions_.rbegin(), regions_.rend(), [position](const HitRegion& r) {
        // Id 0 stands for no click in TakeClick, so a region with that id is passed over.
        return r.id != 0 && r.rect.Contains(position);
    });
    return it == regions_.rend() ? nullptr : &*it;
}

void PointerRouter::Press(int64_t pointer, Vec2 position) {
    if (const HitRegion* region = RegionAt(position)) {
        buttonPresses_.push_back({pointer, region->id});
    } else if (!joystick_.Active() && joystick_.Accepts(position)) {
        joystickPointer_ = pointer;
        joystick_.Press(position);
    }
}

void PointerRouter::Move(int64_t pointer, Vec2 position) {
    if (joystick_.Active() && pointer == joystickPointer_) joystick_.Drag(position);
}

void PointerRouter::Release(int64_t pointer, Vec2 position) {
    if (joystick_.Active() && pointer == joystickPointer_) {
        joystick_.Release();
        return;
    }
    const auto press = std::find_if(buttonPresses_.begin(), buttonPresses_.end(),
                                    [pointer](const ButtonPress& p) { return p.pointer == pointer; });
    if (press == buttonPresses_.end()) return;
    // SetHitRegions may have replaced the list since the press, so ids are compared, not
    // addresses. A button that has moved away or been covered gives no click.
    const HitRegion* region = RegionAt(position);
    if (region && region->id == press->region) clicked_ = press->region;
    buttonPresses_.erase(press);
}

void PointerRouter::CancelAll() {
    joystick_.Release();
    buttonPresses_.clear();
}

uint32_t PointerRouter::TakeClick() { return std::exchange(clicked_, 0u); }

}  // namespace sf
