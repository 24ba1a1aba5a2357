/*
 * Keeps drawn components sorted by sequence in two parallel arrays, so that a pass over them
 * seldom needs a sort. A component with the highest sequence yet is appended, one whose old slot
 * is still empty refills it, and the rest wait unsorted until InOrder merges them in. Removal only
 * nulls the slot, so whoever walks the span must skip nulls.
 */
#include "engine/drawn_list.h"

#include "platform/assert.h"

#include <algorithm>

namespace sf {

void DrawnList::Add(Component& component, uint64_t sequence) {
    if (sequences_.empty() || sequence > sequences_.back()) {
        sequences_.push_back(sequence);
        components_.push_back(&component);
        // The merge's room grows with the list, at its new highs (a level's start), not in a later frame.
        if (mergedComponents_.capacity() < components_.capacity()) {
            mergedSequences_.reserve(sequences_.capacity());
            mergedComponents_.reserve(components_.capacity());
        }
        return;
    }
    const auto at = std::lower_bound(sequences_.begin(), sequences_.end(), sequence);
    const auto index = static_cast<std::size_t>(at - sequences_.begin());
    if (at != sequences_.end() && *at == sequence) {
        SF_ASSERT(components_[index] == nullptr, "a drawn component is listed twice");
        components_[index] = &component;
        --holes_;
        return;
    }
    waiting_.emplace_back(sequence, &component);
}

void DrawnList::Remove(const Component& component, uint64_t sequence) {
    const auto at = std::lower_bound(sequences_.begin(), sequences_.end(), sequence);
    const auto index = static_cast<std::size_t>(at - sequences_.begin());
    if (at != sequences_.end() && *at == sequence && components_[index] == &component) {
        // The sequence stays behind: the binary search still finds the array sorted, and an Add
        // with the same sequence can reuse the slot.
        components_[index] = nullptr;
        ++holes_;
        return;
    }
    const auto waiting = std::find_if(waiting_.begin(), waiting_.end(),
                                      [&component](const auto& entry) { return entry.second == &component; });
    SF_ASSERT(waiting != waiting_.end(), "removing a drawn component that is not listed");
    *waiting = waiting_.back();
    waiting_.pop_back();
}

std::span<Component* const> DrawnList::InOrder() {
    // Waiting entries always force a merge, holes only from an eighth of the slots up: of 80
    // slots, 9 holes stay as nulls, 10 are squeezed out.
    if (!waiting_.empty() || (holes_ > 0 && holes_ * 8 >= components_.size())) Merge();
    return components_;
}

void DrawnList::Merge() {
    std::sort(waiting_.begin(), waiting_.end());
    mergedSequences_.clear();
    mergedComponents_.clear();
    // Room for more than the list holds only when many wait at once.
    mergedSequences_.reserve(components_.size() + waiting_.size());
    mergedComponents_.reserve(components_.size() + waiting_.size());
    auto next = waiting_.begin();
    for (std::size_t i = 0; i < components_.size(); ++i) {
        for (; next != waiting_.end() && next->first < sequences_[i]; ++next) {
            mergedSequences_.push_back(next->first);
            mergedComponents_.push_back(next->second);
        }
        // A hole loses its sequence here too, so a component returning later is appended or waits.
        if (components_[i] == nullptr) continue;
        mergedSequences_.push_back(sequences_[i]);
        mergedComponents_.push_back(components_[i]);
    }
    for (; next != waiting_.end(); ++next) {
        mergedSequences_.push_back(next->first);
        mergedComponents_.push_back(next->second);
    }
    // The old arrays become the next merge's scratch space, which keeps their capacity in use.
    sequences_.swap(mergedSequences_);
    components_.swap(mergedComponents_);
    waiting_.clear();
    holes_ = 0;
}

void DrawnList::Clear() {
    sequences_.clear();
    components_.clear();
    waiting_.clear();
    holes_ = 0;
}

}  // namespace sf
