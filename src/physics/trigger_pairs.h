#pragma once
// Turns the trigger overlaps seen after each step into entries: a pair is reported in the step it first
// appears, and again only after it has been absent for a step (or forgotten).
#include "physics/body_handle.h"
#include "physics/physics_world.h"

#include <vector>

namespace sf {

/// `first` is the side that hears of the entry first: the trigger when only one side is a trigger.
struct TriggerPair {
    BodyHandle first;
    BodyHandle second;
    friend auto operator<=>(const TriggerPair&, const TriggerPair&) = default;
    friend bool operator==(const TriggerPair&, const TriggerPair&) = default;
};

class TriggerPairTracker {
public:
    /// Starts collecting the pairs overlapping after this step.
    void Begin() { current_.clear(); }
    /// Duplicates are allowed (a pair may show up in more than one contact manifold).
    void Add(TriggerPair pair) { current_.push_back(pair); }
    /// Appends two entries (first's, then second's) for every pair that was not there after the previous
    /// step, in pair order; the collected pairs become the previous step's.
    void Finish(std::vector<TriggerEntry>& entries);
    /// Ends every pair of `body` (disabled or destroyed), so that meeting again is a new entry.
    void Forget(BodyHandle body);

private:
    std::vector<TriggerPair> previous_;  // sorted, unique
    std::vector<TriggerPair> current_;
};

}  // namespace sf
