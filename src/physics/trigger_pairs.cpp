/*
 * Finds new pairs by walking two sorted lists side by side, this step's and the previous one's.
 */
#include "physics/trigger_pairs.h"

#include <algorithm>

namespace sf {

void TriggerPairTracker::Finish(std::vector<TriggerEntry>& entries) {
    std::sort(current_.begin(), current_.end());
    current_.erase(std::unique(current_.begin(), current_.end()), current_.end());
    auto old = previous_.begin();
    // With previous {A, C} and current {B, C}, B is reported and C skipped.
    for (const TriggerPair& pair : current_) {
        while (old != previous_.end() && *old < pair) ++old;
        if (old != previous_.end() && *old == pair) continue;
        entries.push_back({pair.first, pair.second});
        entries.push_back({pair.second, pair.first});
    }
    // Hands over a sorted, unique list, which the next walk needs; Begin clears the old pairs.
    previous_.swap(current_);
}

void TriggerPairTracker::Forget(BodyHandle body) {
    std::erase_if(previous_, [body](const TriggerPair& p) { return p.first == body || p.second == body; });
}

}  // namespace sf
