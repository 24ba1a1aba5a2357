#include "engine/figure_culling.h"

#include "platform/animator.h"

#include <algorithm>

namespace sf {

bool FigureCulling::HasView(uint64_t frame) const {
    // A view from longer ago (or from before the clock was reset) is no longer the camera's.
    return view_ != nullptr && frame >= viewFrame_ && frame - viewFrame_ <= 1;
}

void FigureCulling::Defer(Animator& animator) {
    if (animator.deferred_) return;
    animator.deferred_ = true;
    deferred_.push_back(&animator);
}

void FigureCulling::Forget(const Animator& animator) {
    if (animator.deferred_) std::erase(deferred_, &animator);
}

void FigureCulling::Place(const View* view, uint64_t frame) {
    view_ = view;
    viewFrame_ = frame;
    for (Animator* animator : deferred_) {
        animator->deferred_ = false;
        animator->PoseIfShown();
    }
    deferred_.clear();
}

void FigureCulling::Withdraw(const View& view) {
    if (view_ == &view) Place(nullptr, viewFrame_);
}

}  // namespace sf
