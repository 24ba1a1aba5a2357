#pragma once
// Which figures are posed: an animator with an off-screen radius leaves its figure's parts alone while the
// figure cannot show from the main camera (platform/animator.h).
#include "platform/math.h"

#include <cstdint>
#include <vector>

namespace sf {

class Animator;

/// The main camera's view as the camera rig last placed it, and the figures left unposed in this frame.
/// The rig places the camera after the frame's ticks, so a figure judged unseen in its tick can come into
/// view before the frame is drawn; once the camera is placed, those that may show are posed, and the
/// picture never shows a stale pose.
class FigureCulling {
public:
    /// What the layer that knows the camera gives: whether a sphere may show (conservatively).
    class View {
    public:
        virtual bool MayShow(Vec3 centre, float radius) const = 0;

    protected:
        ~View() = default;
    };

    /// Whether frame `frame` has a view to test: one placed in this frame or the one before. Without one (no
    /// rig runs, or it stopped) every figure is posed.
    bool HasView(uint64_t frame) const;
    /// Whether a sphere may show from the view; true when there is none.
    bool MayShow(Vec3 centre, float radius) const {
        return view_ == nullptr || view_->MayShow(centre, radius);
    }
    /// Notes an animator that left its parts unposed in frame `frame`'s ticks.
    void Defer(Animator& animator);
    void Forget(const Animator& animator);
    /// The camera has been placed for frame `frame` and shows `view` (null: no camera): the figures left
    /// unposed that may show from it are posed now. `view` must stay alive until it is withdrawn or replaced.
    void Place(const View* view, uint64_t frame);
    /// Forgets `view` (its owner goes); figures left unposed are posed.
    void Withdraw(const View& view);

private:
    const View* view_ = nullptr;
    uint64_t viewFrame_ = 0;
    std::vector<Animator*> deferred_;
};

}  // namespace sf
