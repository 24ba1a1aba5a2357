#pragma once
#include "render/gl_program.h"

struct ImDrawData;

namespace sf {

/// Draws Dear ImGui's draw data with OpenGL ES 3.0 into the bound framebuffer. Texture ids in the draw data
/// are GL texture names. Needs the ImGui context whose font atlas it uploads at construction.
class ImGuiGles3 {
public:
    ImGuiGles3();
    ~ImGuiGles3();
    ImGuiGles3(const ImGuiGles3&) = delete;
    ImGuiGles3& operator=(const ImGuiGles3&) = delete;

    void Draw(const ImDrawData& data);

private:
    GlProgram program_;
    GLint projection_ = -1, texture_ = -1;
    GLuint vertexArray_ = 0, vertexBuffer_ = 0, indexBuffer_ = 0, fontTexture_ = 0;
};

}  // namespace sf
