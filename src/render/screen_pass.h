#pragma once
#include "platform/render.h"
#include "render/gl_program.h"

#include <filesystem>
#include <vector>

namespace sf {

/// The full-screen image pass. The scene is drawn into an offscreen colour + depth target; the pass then
/// either copies it to the window unchanged, or draws it through a screen effect.
///
/// A screen effect is a GLSL ES 3.00 fragment shader file (content/shaders/*.frag). It gets
///   in vec2 vUv;                 // 0..1 across the screen, (0, 0) bottom-left
///   uniform sampler2D uImage;    // the rendered scene
///   uniform float uTime;         // RenderFrame::timeSeconds
///   uniform vec2 uResolution;    // target size in pixels
/// and writes one `out vec4`. Uniforms it does not use may be left out.
class ScreenPass {
public:
    ScreenPass();
    ~ScreenPass();
    ScreenPass(const ScreenPass&) = delete;
    ScreenPass& operator=(const ScreenPass&) = delete;

    /// Reads and compiles an effect. Throws RenderError naming the file when it cannot be read or does not
    /// compile (with the compiler's line numbers).
    ScreenEffectId LoadEffect(const std::filesystem::path& fragmentFile);

    /// Binds the offscreen target, (re)made at `size` pixels when that changed. Draw the scene after this.
    void BeginScene(Int2 size);
    /// Writes the scene to the window's framebuffer: a plain copy with no effect, else through `effect`.
    /// An id that LoadEffect did not return throws RenderError.
    void Finish(ScreenEffectId effect, float timeSeconds);

private:
    void ReleaseTarget();

    struct Effect {
        GlProgram program;
        GLint image, time, resolution;
    };
    std::vector<Effect> effects_;
    GLuint emptyVertexArray_ = 0;
    GLuint framebuffer_ = 0, colour_ = 0, depth_ = 0;
    Int2 size_{};
};

}  // namespace sf
