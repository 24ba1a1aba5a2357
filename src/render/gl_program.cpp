/*
 * Compiles two shader stages, links them into a program and owns the resulting GL name. A failure
 * at any stage releases the GL objects made so far and throws with the driver's log. Moving passes
 * the name on.
 */
#include "render/gl_program.h"

#include "device/render_error.h"

#include <string>
#include <utility>

namespace sf {

namespace {

std::string InfoLog(GLuint object, bool isProgram) {
    GLint length = 0;
    isProgram ? glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length)
              : glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    // The buffer holds at least one byte, even when GL reports no log.
    std::string log(static_cast<size_t>(std::max(length, 1)), '\0');
    isProgram ? glGetProgramInfoLog(object, length, nullptr, log.data())
              : glGetShaderInfoLog(object, length, nullptr, log.data());
    // GL's length includes the terminator, so the log is cut there.
    log.resize(log.find('\0') == std::string::npos ? log.size() : log.find('\0'));
    return log;
}

GLuint Compile(GLenum stage, std::string_view source, std::string_view origin) {
    const GLuint shader = glCreateShader(stage);
    const char* text = source.data();
    // The length is passed explicitly because a string_view need not end in a null character.
    const auto length = static_cast<GLint>(source.size());
    glShaderSource(shader, 1, &text, &length);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        const std::string log = InfoLog(shader, false);
        glDeleteShader(shader);
        throw RenderError(std::string(origin) + ": " + (stage == GL_VERTEX_SHADER ? "vertex" : "fragment") +
                          " shader does not compile:\n" + log);
    }
    return shader;
}

}  // namespace

GlProgram::GlProgram(std::string_view vertexSource, std::string_view fragmentSource,
                     std::string_view origin) {
    const GLuint vertex = Compile(GL_VERTEX_SHADER, vertexSource, origin);
    GLuint fragment = 0;
    try {
        fragment = Compile(GL_FRAGMENT_SHADER, fragmentSource, origin);
    } catch (...) {
        // The destructor does not run when a constructor throws, so the finished vertex shader is
        // released here.
        glDeleteShader(vertex);
        throw;
    }
    id_ = glCreateProgram();
    glAttachShader(id_, vertex);
    glAttachShader(id_, fragment);
    glLinkProgram(id_);
    // Attached shaders are only marked for deletion; GL frees them along with the program.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = GL_FALSE;
    glGetProgramiv(id_, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        // The log must be read before the program is deleted.
        const std::string log = InfoLog(id_, true);
        glDeleteProgram(id_);
        throw RenderError(std::string(origin) + ": shaders do not link:\n" + log);
    }
}

GlProgram::~GlProgram() {
    if (id_ != 0) glDeleteProgram(id_);
}

// The source is left with id 0, which its destructor skips, so the program is deleted once.
GlProgram::GlProgram(GlProgram&& other) noexcept : id_(std::exchange(other.id_, 0u)) {}

}  // namespace sf
