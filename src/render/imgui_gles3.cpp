/*
 * Uploads the font atlas and sets up the vertex layout once, then replays ImGui's command lists as
 * scissored, blended triangles. Construction needs both a current GL context and an ImGui context
 * with its fonts added, because the atlas is built and given its texture name there. Draw reuses
 * one vertex and one index buffer for all the lists, so each list is uploaded just before its own
 * commands are drawn.
 */
#include "render/imgui_gles3.h"

#include <imgui.h>

#include <cstddef>
#include <cstdint>

namespace sf {

namespace {
// The attribute locations 0, 1 and 2 must match the indices enabled in the constructor.
constexpr const char* kVertexShader = R"(#version 300 es
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uProjection;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uProjection * vec4(aPosition, 0.0, 1.0);
}
)";

// The texture is multiplied by the vertex colour, so one shader serves both glyphs and images.
constexpr const char* kFragmentShader = R"(#version 300 es
precision mediump float;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() { fragColor = vColor * texture(uTexture, vUv); }
)";

// Reverses the cast made when the font texture's name is stored in the atlas.
GLuint TextureName(ImTextureID id) { return static_cast<GLuint>(reinterpret_cast<uintptr_t>(id)); }
}  // namespace

// program_ is declared before the two uniform locations, so it is already linked when they are
// looked up.
ImGuiGles3::ImGuiGles3()
    : program_(kVertexShader, kFragmentShader, "built-in UI shader"),
      projection_(program_.Uniform("uProjection")),
      texture_(program_.Uniform("uTexture")) {
    glGenVertexArrays(1, &vertexArray_);
    glGenBuffers(1, &vertexBuffer_);
    glGenBuffers(1, &indexBuffer_);
    glBindVertexArray(vertexArray_);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    // The vertex array remembers this element buffer binding, so it must be made while the array
    // is bound. Draw then gets the index buffer back by binding the array alone.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert),
                          reinterpret_cast<const void*>(offsetof(ImDrawVert, pos)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert),
                          reinterpret_cast<const void*>(offsetof(ImDrawVert, uv)));
    glEnableVertexAttribArray(2);
    // Colours are four packed bytes; normalizing turns 0 to 255 into 0.0 to 1.0 for the shader.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ImDrawVert),
                          reinterpret_cast<const void*>(offsetof(ImDrawVert, col)));
    glBindVertexArray(0);

    ImFontAtlas& fonts = *ImGui::GetIO().Fonts;
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    fonts.GetTexDataAsRGBA32(&pixels, &width, &height);
    glGenTextures(1, &fontTexture_);
    glBindTexture(GL_TEXTURE_2D, fontTexture_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    // Text commands carry this id, which is how Draw finds the font texture. It has to be set
    // before ImGui builds the draw data.
    fonts.SetTexID(reinterpret_cast<ImTextureID>(static_cast<uintptr_t>(fontTexture_)));
    fonts.ClearTexData();  // the GL copy is all that is needed from now on
}

ImGuiGles3::~ImGuiGles3() {
    glDeleteTextures(1, &fontTexture_);
    glDeleteBuffers(1, &indexBuffer_);
    glDeleteBuffers(1, &vertexBuffer_);
    glDeleteVertexArrays(1, &vertexArray_);
}

void ImGuiGles3::Draw(const ImDrawData& data) {
    const float width = data.DisplaySize.x * data.FramebufferScale.x;
    const float height = data.DisplaySize.y * data.FramebufferScale.y;
    // An empty display has nothing to draw, and its zero extent would be a divisor in the
    // projection below.
    if (width <= 0.0f || height <= 0.0f) return;

    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    // Colour is weighted by source alpha, while the alpha channel accumulates coverage: 0.5 drawn
    // over 0.5 gives 0.5 + 0.5 * 0.5 = 0.75, and an opaque target stays at 1.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_SCISSOR_TEST);
    glViewport(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height));

    // Display coordinates (origin top-left) to clip space.
    const float l = data.DisplayPos.x, r = data.DisplayPos.x + data.DisplaySize.x;
    // Top minus bottom is negative, which flips y. For an 800 by 600 display at the origin, x 200
    // maps to 200 * 2 / 800 - 1 = -0.5, y 0 maps to 1 and y 600 to -1.
    const float t = data.DisplayPos.y, b = data.DisplayPos.y + data.DisplaySize.y;
    const float projection[16] = {
        2.0f / (r - l),    0, 0,   0, 0, 2.0f / (t - b), 0, 0, 0, 0, -1.0f, 0, (r + l) / (l - r),
        (t + b) / (b - t), 0, 1.0f};
    glUseProgram(program_.Id());
    glUniformMatrix4fv(projection_, 1, GL_FALSE, projection);
    glUniform1i(texture_, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vertexArray_);
    // The array buffer binding is not part of the vertex array's state, so it is bound here too.
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);

    const ImVec2 clipOffset = data.DisplayPos, clipScale = data.FramebufferScale;
    for (int n = 0; n < data.CmdListsCount; ++n) {
        const ImDrawList& list = *data.CmdLists[n];
        // Replaces the previous list's contents. Indices count from the start of their own list's
        // vertices, so both buffers must come from the same list.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.VtxBuffer.Size * sizeof(ImDrawVert)),
                     list.VtxBuffer.Data, GL_STREAM_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(list.IdxBuffer.Size * sizeof(ImDrawIdx)), list.IdxBuffer.Data,
                     GL_STREAM_DRAW);
        for (const ImDrawCmd& cmd : list.CmdBuffer) {
            if (cmd.UserCallback) continue;  // not used by this game's UI
            // Clip rectangles are in display units, while the scissor needs framebuffer pixels. At
            // scale 2 and offset 0, an x range of 10 to 60 becomes 20 to 120.
            const float x0 = (cmd.ClipRect.x - clipOffset.x) * clipScale.x;
            const float y0 = (cmd.ClipRect.y - clipOffset.y) * clipScale.y;
            const float x1 = (cmd.ClipRect.z - clipOffset.x) * clipScale.x;
            const float y1 = (cmd.ClipRect.w - clipOffset.y) * clipScale.y;
            // Empty or inverted rectangles show nothing, and GL rejects a negative scissor size.
            if (x1 <= x0 || y1 <= y0) continue;
            // GL's scissor origin is bottom-left.
            glScissor(static_cast<GLint>(x0), static_cast<GLint>(height - y1), static_cast<GLsizei>(x1 - x0),
                      static_cast<GLsizei>(y1 - y0));
            glBindTexture(GL_TEXTURE_2D, TextureName(cmd.GetTexID()));
            // IdxOffset counts indices but GL wants bytes, so offset 300 with 16-bit indices
            // becomes 600.
            glDrawElements(
                GL_TRIANGLES, static_cast<GLsizei>(cmd.ElemCount),
                sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT,
                reinterpret_cast<const void*>(static_cast<uintptr_t>(cmd.IdxOffset) * sizeof(ImDrawIdx)));
        }
    }
    // Unbinding keeps later element buffer bindings from changing this vertex array. Culling and
    // depth testing stay off, so later drawing that needs them must enable them.
    glBindVertexArray(0);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
}

}  // namespace sf
