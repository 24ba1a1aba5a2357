#pragma once
#include "platform/haptics.h"

// SDL's own name for SDL_Haptic, declared so that this header needs none of SDL's.
#ifdef __clang__
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wreserved-identifier"
#endif
struct _SDL_Haptic;
#ifdef __clang__
#pragma clang diagnostic pop
#endif

namespace sf {

/// The device's vibration motor through SDL's haptic API; a machine without one ignores every call.
/// Initialize opens the first haptic device (SDL's haptic subsystem is started then, not before).
class SdlHaptics final : public Haptics {
public:
    SdlHaptics() = default;
    ~SdlHaptics() override;
    SdlHaptics(const SdlHaptics&) = delete;
    SdlHaptics& operator=(const SdlHaptics&) = delete;

    void Initialize() override;
    void Pop() override;
    void Nope() override;
    void Vibrate(int milliseconds) override;

private:
    void Rumble(float strength, int milliseconds);

    _SDL_Haptic* device_ = nullptr;
    bool initialized_ = false;
};

}  // namespace sf
