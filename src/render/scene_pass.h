#pragma once
#include "platform/render.h"
#include "render/draw_batches.h"
#include "render/gl_program.h"
#include "render/shadow_discs.h"

#include <array>
#include <cstdint>
#include <vector>

namespace sf {

/// Draws a frame's meshes, lit by one directional light, into whatever framebuffer is bound. Draws that
/// share a mesh go out as one instanced call, the blob shadows as one more between the opaque and the
/// translucent draws; see RenderFrame for the blending of translucent colours.
class ScenePass {
public:
    ScenePass();
    ~ScenePass();
    ScenePass(const ScenePass&) = delete;
    ScenePass& operator=(const ScenePass&) = delete;

    /// Clears colour and depth of the bound framebuffer, of `viewport` pixels, and draws the frame into it.
    void Draw(const RenderFrame& frame, Int2 viewport);

    /// GL draw calls issued by the last Draw (for tests and the frame-rate overlay).
    int LastDrawCalls() const { return lastDrawCalls_; }

private:
    struct Instance;
    struct GpuMesh {
        GLuint vertexArray = 0;
        GLuint vertexBuffer = 0;
        GLuint indexBuffer = 0;
        GLsizei indexCount = 0;
    };
    void BuildInstances(const RenderFrame& frame);
    void DrawInstances(const DrawRun& run);

    GlProgram program_;
    GLint viewProjection_ = -1, lightDirection_ = -1, lightColor_ = -1, ambient_ = -1;
    std::array<GpuMesh, kMeshKindCount> meshes_{};
    ShadowDiscs shadows_;
    GLuint instanceBuffer_ = 0;
    // Per-frame scratch, kept to avoid allocating in a steady frame.
    DrawBatches batches_;
    std::vector<Instance> instances_;
    int lastDrawCalls_ = 0;
};

}  // namespace sf
