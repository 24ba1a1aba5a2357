/*
 * Draws flat, soft-edged dark discs in one instanced call. The constructor records in a vertex
 * array how a fixed quad and a per-instance buffer of ShadowDisc feed the shader, and Draw refills
 * that buffer on each call that has discs. The struct's layout, the attribute pointers and the
 * shader's locations must therefore change together.
 */
#include "render/shadow_discs.h"

#include <glm/gtc/type_ptr.hpp>

#include <cstddef>

namespace sf {

namespace {

// The quad is laid out in the world's xz plane at the height of the disc's centre.
constexpr const char* kVertexShader = R"(#version 300 es
layout(location = 0) in vec2 aCorner;  // the unit quad, -1 to 1
layout(location = 1) in vec4 aDisc;    // per instance: centre xyz, radius
layout(location = 2) in float aOpacity;
uniform mat4 uViewProjection;
out vec2 vCorner;
out float vOpacity;
void main() {
    vec3 world = aDisc.xyz + vec3(aCorner.x, 0.0, aCorner.y) * aDisc.w;
    gl_Position = uViewProjection * vec4(world, 1.0);
    vCorner = aCorner;
    vOpacity = aOpacity;
}
)";

// Opacity is full up to 0.3 of the radius and falls smoothly to zero at the rim; at 0.65 the fade
// is 0.5. The quad's corners lie at length 1.41, so they come out fully transparent and the square
// looks round.
constexpr const char* kFragmentShader = R"(#version 300 es
precision mediump float;
in vec2 vCorner;
in float vOpacity;
out vec4 fragColor;
void main() {
    float fade = 1.0 - smoothstep(0.3, 1.0, length(vCorner));
    fragColor = vec4(0.0, 0.0, 0.0, vOpacity * fade);
}
)";

// The centre and the radius are read as one vec4.
static_assert(offsetof(ShadowDisc, radius) == offsetof(ShadowDisc, centre) + 3 * sizeof(float));

// The corners go around the quad, as GL_TRIANGLE_FAN needs. Laid in the xz plane they run
// clockwise seen from +y.
constexpr float kQuad[] = {-1.0f, -1.0f, 1.0f, -1.0f, 1.0f, 1.0f, -1.0f, 1.0f};

}  // namespace

ShadowDiscs::ShadowDiscs()
    : program_(kVertexShader, kFragmentShader, "built-in shadow shader"),
      viewProjection_(program_.Uniform("uViewProjection")) {
    glGenVertexArrays(1, &vertexArray_);
    glBindVertexArray(vertexArray_);
    glGenBuffers(1, &quadBuffer_);
    glBindBuffer(GL_ARRAY_BUFFER, quadBuffer_);
    glBufferData(GL_ARRAY_BUFFER, sizeof kQuad, kQuad, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    glGenBuffers(1, &instanceBuffer_);
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    glEnableVertexAttribArray(1);
    // The four floats start at the centre, so the radius arrives as aDisc.w. The call captures the
    // instance buffer bound at this moment, so the bind above must come first.
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(ShadowDisc),
                          reinterpret_cast<const void*>(offsetof(ShadowDisc, centre)));
    // Advances once per disc instead of once per corner.
    glVertexAttribDivisor(1, 1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 1, GL_FLOAT, GL_FALSE, sizeof(ShadowDisc),
                          reinterpret_cast<const void*>(offsetof(ShadowDisc, opacity)));
    glVertexAttribDivisor(2, 1);
    glBindVertexArray(0);
}

ShadowDiscs::~ShadowDiscs() {
    glDeleteVertexArrays(1, &vertexArray_);
    glDeleteBuffers(1, &quadBuffer_);
    glDeleteBuffers(1, &instanceBuffer_);
}

int ShadowDiscs::Draw(std::span<const ShadowDisc> discs, const Mat4& viewProjection) {
    // Set before the empty check, so that later translucent draws find the same state in a frame
    // without discs.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    if (discs.empty()) return 0;
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    // Replacing the whole store lets the driver supply fresh memory instead of waiting for a draw
    // that still reads the old one.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(discs.size_bytes()), discs.data(), GL_STREAM_DRAW);
    glUseProgram(program_.Id());
    glUniformMatrix4fv(viewProjection_, 1, GL_FALSE, glm::value_ptr(viewProjection));
    // Lying on the ground, the discs are pulled toward the camera in depth so the ground never shows through.
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-2.0f, -2.0f);
    glBindVertexArray(vertexArray_);
    glDrawArraysInstanced(GL_TRIANGLE_FAN, 0, 4, static_cast<GLsizei>(discs.size()));
    glDisable(GL_POLYGON_OFFSET_FILL);
    // Culling is turned on whatever it was before, so callers cannot count on having it off
    // afterwards.
    glEnable(GL_CULL_FACE);
    return 1;
}

}  // namespace sf
