#pragma once
#include <GLES3/gl3.h>

#include <string_view>

namespace sf {

/// A linked GLSL ES 3.00 program; deleted with this object. Needs a current GL context for its lifetime.
class GlProgram {
public:
    /// Compiles and links; throws RenderError quoting the compiler's log and naming `origin` (a file path, or
    /// the built-in shader's name) when either stage fails.
    GlProgram(std::string_view vertexSource, std::string_view fragmentSource, std::string_view origin);
    ~GlProgram();
    GlProgram(GlProgram&& other) noexcept;
    GlProgram& operator=(GlProgram&&) = delete;
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    GLuint Id() const { return id_; }
    /// -1 when the program has no such active uniform (setting it is then a no-op in GL).
    GLint Uniform(const char* name) const { return glGetUniformLocation(id_, name); }

private:
    GLuint id_ = 0;
};

}  // namespace sf
