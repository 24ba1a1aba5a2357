/*
 * Owns the offscreen target the scene is drawn into and brings its picture to the window.
 * BeginScene makes or resizes the target and binds it, the caller draws, and Finish either copies
 * the colours across or runs a loaded fragment shader over them. Finish leaves the window's
 * framebuffer bound, so whatever is drawn next lands on top of the result.
 */
#include "render/screen_pass.h"

#include "device/render_error.h"
#include "platform/input_file.h"

#include <optional>
#include <string>
#include <utility>

namespace sf {

namespace {
// One triangle that covers the screen, made from the vertex index alone.
constexpr const char* kFullScreenVertexShader = R"(#version 300 es
out vec2 vUv;
void main() {
    vec2 corner = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vUv = corner;
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";

std::string ReadFile(const std::filesystem::path& path) {
    std::string why;
    std::optional<std::string> text = ReadInputFile(path, why);
    // The reason is appended after "it", so it has to read as the rest of that sentence.
    if (!text) throw RenderError(path.string() + ": cannot read the screen effect shader, it " + why);
    return std::move(*text);
}
}  // namespace

ScreenPass::ScreenPass() { glGenVertexArrays(1, &emptyVertexArray_); }

ScreenPass::~ScreenPass() {
    ReleaseTarget();
    glDeleteVertexArrays(1, &emptyVertexArray_);
}

ScreenEffectId ScreenPass::LoadEffect(const std::filesystem::path& fragmentFile) {
    GlProgram program(kFullScreenVertexShader, ReadFile(fragmentFile), fragmentFile.string());
    const GLint image = program.Uniform("uImage"), time = program.Uniform("uTime"),
                resolution = program.Uniform("uResolution");
    effects_.push_back({std::move(program), image, time, resolution});
    // Ids are the index plus one: the first effect gets 1, which leaves 0 to mean no effect.
    // Effects are never removed, so an id stays valid as long as the pass lives.
    return ScreenEffectId{static_cast<uint32_t>(effects_.size())};
}

void ScreenPass::ReleaseTarget() {
    glDeleteFramebuffers(1, &framebuffer_);
    glDeleteTextures(1, &colour_);
    glDeleteRenderbuffers(1, &depth_);
    // GL ignores the name 0 when deleting, so zeroing the names makes a repeated release harmless,
    // as well as one before the first target exists.
    framebuffer_ = colour_ = depth_ = 0;
}

void ScreenPass::BeginScene(Int2 size) {
    // The target is kept while the size stays the same, so a steady frame only binds it.
    if (size != size_ || framebuffer_ == 0) {
        ReleaseTarget();
        size_ = size;
        glGenTextures(1, &colour_);
        glBindTexture(GL_TEXTURE_2D, colour_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.x, size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        // The default minifying filter expects mipmaps, and without them the texture would count
        // as incomplete and sample as black.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glGenRenderbuffers(1, &depth_);
        glBindRenderbuffer(GL_RENDERBUFFER, depth_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, size.x, size.y);
        glGenFramebuffers(1, &framebuffer_);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour_, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
        const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
        if (status != GL_FRAMEBUFFER_COMPLETE)
            throw RenderError("the offscreen target of " + std::to_string(size.x) + "x" +
                              std::to_string(size.y) + " pixels is incomplete (status " +
                              std::to_string(status) + ")");
    }
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
}

void ScreenPass::Finish(ScreenEffectId effect, float timeSeconds) {
    // Ids start at 1, so one equal to the count is still valid: with two effects loaded, 1 and 2
    // pass and 3 throws.
    if (effect.value > effects_.size())
        throw RenderError("screen effect " + std::to_string(effect.value) + " was never loaded");
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    if (!effect) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
        // Source and destination have the same size, so this is a pixel-for-pixel copy and the
        // filter never has to blend. Depth stays behind.
        glBlitFramebuffer(0, 0, size_.x, size_.y, 0, 0, size_.x, size_.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return;
    }
    const Effect& e = effects_[effect.value - 1];
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, size_.x, size_.y);
    glDisable(GL_DEPTH_TEST);
    // The scene pass turns culling on with clockwise triangles as the front. The full-screen
    // triangle runs counter-clockwise, so it would be dropped under those settings.
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glUseProgram(e.program.Id());
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, colour_);
    glUniform1i(e.image, 0);
    glUniform1f(e.time, timeSeconds);
    glUniform2f(e.resolution, static_cast<float>(size_.x), static_cast<float>(size_.y));
    glBindVertexArray(emptyVertexArray_);
    // Vertex ids 0, 1 and 2 give the corners (0,0), (2,0) and (0,2), which land at (-1,-1), (3,-1)
    // and (-1,3). The part inside the screen has vUv running from 0 to 1 on both axes, and the
    // rest is clipped.
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
}

}  // namespace sf
