/*
 * Draws the scene's meshes with instancing. The constructor uploads each built-in mesh once, with
 * a vertex array per mesh and one instance buffer shared by them all. Each frame, DrawBatches
 * plans an order and runs of equal meshes, BuildInstances lays the instances out in that order,
 * and Draw uploads them in one go. DrawInstances then issues one call per run: opaque runs first,
 * then the shadows, then the translucent runs.
 */
#include "render/scene_pass.h"

#include "render/primitive_mesh.h"

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cstddef>

namespace sf {

namespace {

constexpr const char* kVertexShader = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in mat4 aModel;         // per instance, locations 2-5
layout(location = 6) in mat3 aNormalMatrix;  // per instance, locations 6-8
layout(location = 9) in vec4 aColor;         // per instance
uniform mat4 uViewProjection;
out vec3 vNormal;
out vec4 vColor;
void main() {
    gl_Position = uViewProjection * (aModel * vec4(aPosition, 1.0));
    vNormal = aNormalMatrix * aNormal;
    vColor = aColor;
}
)";

// The ambient share is a floor that the directional part fills up to 1. With ambient 0.3, a face
// turned away from the light gets 0.3, one at 60 degrees to it gets 0.3 + 0.7 * 0.5 = 0.65, and
// one facing it gets 1. Alpha passes through unlit.
constexpr const char* kFragmentShader = R"(#version 300 es
precision mediump float;
in vec3 vNormal;
in vec4 vColor;
uniform vec3 uLightDirection;  // unit, the way the light travels
uniform vec3 uLightColor;
uniform float uAmbient;
out vec4 fragColor;
void main() {
    float lambert = max(dot(normalize(vNormal), -uLightDirection), 0.0);
    fragColor = vec4(vColor.rgb * uLightColor * (uAmbient + (1.0 - uAmbient) * lambert), vColor.a);
}
)";

constexpr GLuint kModelLocation = 2, kNormalMatrixLocation = 6, kColorLocation = 9;

}  // namespace

// One element of the instance buffer, uploaded byte for byte. DrawInstances describes this layout
// to GL by offsets, so a changed field needs matching changes there, in the location constants and
// in the vertex shader.
struct ScenePass::Instance {
    Mat4 model;
    glm::mat3
        normalMatrix;  // inverse transpose of the model's rotation and scale, so scaled normals stay true
    Color color;
};

ScenePass::ScenePass()
    : program_(kVertexShader, kFragmentShader, "built-in lit shader"),
      viewProjection_(program_.Uniform("uViewProjection")),
      lightDirection_(program_.Uniform("uLightDirection")),
      lightColor_(program_.Uniform("uLightColor")),
      ambient_(program_.Uniform("uAmbient")) {
    glGenBuffers(1, &instanceBuffer_);
    // The kind doubles as the index into meshes_, so MeshKind's values have to run from 0 without
    // gaps.
    for (int kind = 0; kind < kMeshKindCount; ++kind) {
        const MeshData data = BuildPrimitiveMesh(static_cast<MeshKind>(kind));
        GpuMesh& mesh = meshes_[static_cast<size_t>(kind)];
        mesh.indexCount = static_cast<GLsizei>(data.indices.size());
        glGenVertexArrays(1, &mesh.vertexArray);
        glBindVertexArray(mesh.vertexArray);
        glGenBuffers(1, &mesh.vertexBuffer);
        glBindBuffer(GL_ARRAY_BUFFER, mesh.vertexBuffer);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
                     data.vertices.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              reinterpret_cast<const void*>(offsetof(MeshVertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              reinterpret_cast<const void*>(offsetof(MeshVertex, normal)));
        glGenBuffers(1, &mesh.indexBuffer);
        // The index buffer binding is part of the vertex array's state, so this must happen while
        // the mesh's vertex array is bound; drawing later needs only the vertex array.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.indexBuffer);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(uint16_t)),
                     data.indices.data(), GL_STATIC_DRAW);
        // A matrix takes one location per column, so the loop covers 2 to 5 for the model, 6 to 8
        // for the normal matrix and 9 for the colour. Divisor 1 advances them once per instance
        // instead of once per vertex. Their pointers are left to DrawInstances, since they depend
        // on the run.
        for (GLuint location = kModelLocation; location <= kColorLocation; ++location) {
            glEnableVertexAttribArray(location);
            glVertexAttribDivisor(location, 1);
        }
    }
    glBindVertexArray(0);
}

ScenePass::~ScenePass() {
    for (GpuMesh& mesh : meshes_) {
        glDeleteVertexArrays(1, &mesh.vertexArray);
        glDeleteBuffers(1, &mesh.vertexBuffer);
        glDeleteBuffers(1, &mesh.indexBuffer);
    }
    glDeleteBuffers(1, &instanceBuffer_);
}

void ScenePass::BuildInstances(const RenderFrame& frame) {
    batches_.Plan(frame.draws, frame.camera);
    instances_.clear();
    // Copying in planned order puts the instances of a run side by side, which is what lets a
    // DrawRun name them by first and count alone.
    for (const uint32_t index : batches_.Order()) {
        const DrawItem& d = frame.draws[index];
        // The cut to 3x3 drops the translation, which must not move a normal. A scale of (2, 1, 1)
        // becomes (0.5, 1, 1) here, which keeps normals at right angles to the stretched surface.
        instances_.push_back({d.model, glm::inverseTranspose(glm::mat3(d.model)), d.color});
    }
}

// Expects the instance buffer bound to GL_ARRAY_BUFFER and the program in use:
// glVertexAttribPointer records whichever buffer is bound at the time of the call.
void ScenePass::DrawInstances(const DrawRun& run) {
    const GpuMesh& mesh = meshes_[static_cast<size_t>(run.mesh)];
    glBindVertexArray(mesh.vertexArray);
    // GLES 3.0 has no base instance, so the per-instance attributes are pointed at the run's first instance.
    const auto base = static_cast<uintptr_t>(run.first) * sizeof(Instance);
    const auto attribute = [base](GLuint location, GLint size, size_t offset) {
        glVertexAttribPointer(location, size, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              reinterpret_cast<const void*>(base + offset));
    };
    for (GLuint column = 0; column < 4; ++column)
        attribute(kModelLocation + column, 4, offsetof(Instance, model) + column * sizeof(Vec4));
    for (GLuint column = 0; column < 3; ++column)
        attribute(kNormalMatrixLocation + column, 3,
                  offsetof(Instance, normalMatrix) + column * sizeof(Vec3));
    attribute(kColorLocation, 4, offsetof(Instance, color));
    glDrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_SHORT, nullptr,
                            static_cast<GLsizei>(run.count));
    ++lastDrawCalls_;
}

void ScenePass::Draw(const RenderFrame& frame, Int2 viewport) {
    lastDrawCalls_ = 0;
    glViewport(0, 0, viewport.x, viewport.y);
    glClearColor(frame.clearColor.x, frame.clearColor.y, frame.clearColor.z, frame.clearColor.w);
    // glClear obeys the depth mask, so with depth writes off the old depth values would survive
    // the clear.
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    BuildInstances(frame);
    // The clear has already happened, so an empty scene still shows the clear colour. Shadows
    // alone are enough to go on.
    if (instances_.empty() && frame.shadows.empty()) return;

    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    const auto bytes = static_cast<GLsizeiptr>(instances_.size() * sizeof(Instance));
    glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_STREAM_DRAW);  // orphan last frame's data
    glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, instances_.data());

    const float aspect =
        viewport.y > 0 ? static_cast<float>(viewport.x) / static_cast<float>(viewport.y) : 1.0f;
    const Mat4 viewProjection = ProjectionMatrix(frame.camera, aspect) * ViewMatrix(frame.camera);
    // A zero vector cannot be normalised without giving NaNs, so a light without a direction
    // shines straight down.
    const Vec3 travel = frame.light.direction == Vec3{0.0f} ? -kUp : glm::normalize(frame.light.direction);
    glUseProgram(program_.Id());
    glUniformMatrix4fv(viewProjection_, 1, GL_FALSE, glm::value_ptr(viewProjection));
    glUniform3fv(lightDirection_, 1, glm::value_ptr(travel));
    glUniform3fv(lightColor_, 1, glm::value_ptr(Vec3(frame.light.color)));
    // Above 1, the shader's 1 - uAmbient would turn negative and darken the faces turned to the
    // light.
    glUniform1f(ambient_, std::clamp(frame.light.ambient, 0.0f, 1.0f));

    // The view mirrors z (see ViewMatrix), so outward-facing triangles reach the screen clockwise.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDisable(GL_BLEND);
    for (const DrawRun& run : batches_.Opaque()) DrawInstances(run);

    lastDrawCalls_ += shadows_.Draw(frame.shadows, viewProjection);
    // The shadow pass draws with its own GL objects, so the program and the array buffer are bound
    // again before DrawInstances relies on them.
    glUseProgram(program_.Id());
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    for (const DrawRun& run : batches_.Translucent()) DrawInstances(run);
    // Depth writes on and blending off is the state the next pass finds, whatever the blended
    // draws needed.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

}  // namespace sf
