#pragma once
#include "platform/render.h"
#include "render/gl_program.h"

#include <span>

namespace sf {

/// Draws blob shadows (ShadowDisc) as soft dark discs on the ground: one instanced call of a quad per frame,
/// blended over what is drawn, hidden behind nearer surfaces, writing no depth. Needs a current GL context.
class ShadowDiscs {
public:
    ShadowDiscs();
    ~ShadowDiscs();
    ShadowDiscs(const ShadowDiscs&) = delete;
    ShadowDiscs& operator=(const ShadowDiscs&) = delete;

    /// Leaves blending on and depth writes off, as the translucent draws after it want them. Returns the
    /// number of GL draw calls (0 or 1).
    int Draw(std::span<const ShadowDisc> discs, const Mat4& viewProjection);

private:
    GlProgram program_;
    GLint viewProjection_ = -1;
    GLuint vertexArray_ = 0;
    GLuint quadBuffer_ = 0;
    GLuint instanceBuffer_ = 0;
};

}  // namespace sf
