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
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.indexBuffer);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(uint16_t)),
                     data.indices.data(), GL_STATIC_DRAW);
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
    instances_.clear();
    opaqueRuns_.clear();
    translucentRuns_.clear();
    translucentOrder_.clear();
    const auto toInstance = [](const DrawItem& d) {
        return Instance{d.model, glm::inverseTranspose(glm::mat3(d.model)), d.color};
    };

    // Opaque draws grouped by mesh: one instanced call per mesh kind.
    std::array<uint32_t, kMeshKindCount> counts{};
    for (const DrawItem& d : frame.draws)
        if (d.color.w >= 1.0f) ++counts[static_cast<size_t>(d.mesh)];
    uint32_t first = 0;
    std::array<uint32_t, kMeshKindCount> next{};
    for (int kind = 0; kind < kMeshKindCount; ++kind) {
        const uint32_t count = counts[static_cast<size_t>(kind)];
        next[static_cast<size_t>(kind)] = first;
        if (count > 0) opaqueRuns_.push_back({static_cast<MeshKind>(kind), first, count});
        first += count;
    }
    instances_.resize(first);
    const Vec3 forward = frame.camera.rotation * kForward;
    for (uint32_t i = 0; i < frame.draws.size(); ++i) {
        const DrawItem& d = frame.draws[i];
        if (d.color.w >= 1.0f) {
            instances_[next[static_cast<size_t>(d.mesh)]++] = toInstance(d);
        } else if (d.color.w > 0.0f) {
            translucentOrder_.emplace_back(glm::dot(Vec3(d.model[3]) - frame.camera.position, forward), i);
        }
    }

    // Translucent draws farthest first; neighbours that share a mesh still share a call.
    std::sort(translucentOrder_.begin(), translucentOrder_.end(),
              [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [distance, index] : translucentOrder_) {
        const DrawItem& d = frame.draws[index];
        if (translucentRuns_.empty() || translucentRuns_.back().mesh != d.mesh)
            translucentRuns_.push_back({d.mesh, static_cast<uint32_t>(instances_.size()), 0});
        ++translucentRuns_.back().count;
        instances_.push_back(toInstance(d));
    }
}

void ScenePass::DrawRun(const Run& run) {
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
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    BuildInstances(frame);
    if (instances_.empty() && frame.shadows.empty()) return;

    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    const auto bytes = static_cast<GLsizeiptr>(instances_.size() * sizeof(Instance));
    glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_STREAM_DRAW);  // orphan last frame's data
    glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, instances_.data());

    const float aspect =
        viewport.y > 0 ? static_cast<float>(viewport.x) / static_cast<float>(viewport.y) : 1.0f;
    const Mat4 viewProjection = ProjectionMatrix(frame.camera, aspect) * ViewMatrix(frame.camera);
    const Vec3 travel = frame.light.direction == Vec3{0.0f} ? -kUp : glm::normalize(frame.light.direction);
    glUseProgram(program_.Id());
    glUniformMatrix4fv(viewProjection_, 1, GL_FALSE, glm::value_ptr(viewProjection));
    glUniform3fv(lightDirection_, 1, glm::value_ptr(travel));
    glUniform3fv(lightColor_, 1, glm::value_ptr(Vec3(frame.light.color)));
    glUniform1f(ambient_, std::clamp(frame.light.ambient, 0.0f, 1.0f));

    // The view mirrors z (see ViewMatrix), so outward-facing triangles reach the screen clockwise.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDisable(GL_BLEND);
    for (const Run& run : opaqueRuns_) DrawRun(run);

    lastDrawCalls_ += shadows_.Draw(frame.shadows, viewProjection);
    glUseProgram(program_.Id());
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    for (const Run& run : translucentRuns_) DrawRun(run);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

}  // namespace sf
