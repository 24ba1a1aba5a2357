#pragma once
#include <vector>

namespace sf {

/// The device's vibration motor. Calls never fail and never block; a device without one ignores them.
class Haptics {
public:
    virtual ~Haptics() = default;

    /// Called once at start-up, before any other call.
    virtual void Initialize() = 0;
    /// A short, crisp pulse (a tower built, an enemy base destroyed).
    virtual void Pop() = 0;
    /// The three-beat "no" pattern (a portal activated).
    virtual void Nope() = 0;
    /// One pulse of the given length in milliseconds; values <= 0 do nothing.
    virtual void Vibrate(int milliseconds) = 0;
};

/// For devices and runs without a motor (headless runs, tests that do not look at haptics).
class NullHaptics final : public Haptics {
public:
    void Initialize() override {}
    void Pop() override {}
    void Nope() override {}
    void Vibrate(int) override {}
};

/// Keeps every call in order, so tests can assert what the game asked the motor to do.
class RecordingHaptics final : public Haptics {
public:
    enum class Kind { Initialize, Pop, Nope, Vibrate };
    struct Call {
        Kind kind;
        int milliseconds = 0;  // Vibrate only
        bool operator==(const Call&) const = default;
    };

    void Initialize() override { calls.push_back({Kind::Initialize}); }
    void Pop() override { calls.push_back({Kind::Pop}); }
    void Nope() override { calls.push_back({Kind::Nope}); }
    void Vibrate(int milliseconds) override { calls.push_back({Kind::Vibrate, milliseconds}); }

    std::vector<Call> calls;
};

}  // namespace sf
