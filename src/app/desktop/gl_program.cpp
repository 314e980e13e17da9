/*
 * Compiles and links a vertex and a fragment shader into one program, and names the driver for the
 * log. build() replaces the program held so far only after the new one has linked, so a failed
 * rebuild leaves the old one in use. These calls need a current GL context, and so does the
 * destructor once a program is built.
 */
#include "app/desktop/gl_program.h"

#include <vector>

#include "platform/log.h"

namespace citybus {

namespace {

GLuint compile(const std::string& name, GLenum kind, const std::string& source) {
    GLuint shader = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        // At least one zeroed byte, so that an empty log still reads as an empty string.
        std::vector<char> info(static_cast<size_t>(std::max(length, 1)));
        glGetShaderInfoLog(shader, length, nullptr, info.data());
        log_line("Renderer: shader " + name + (kind == GL_VERTEX_SHADER ? " (vertex)" : " (fragment)") +
                 " does not compile: " + info.data());
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

GlProgram::~GlProgram() {
    if (m_program) glDeleteProgram(m_program);
}

bool GlProgram::build(const std::string& name, const char* vertex, const char* fragment,
                      const std::string& defines) {
    // GLSL wants #version ahead of everything else, so the sources must not bring a line of their
    // own.
    const std::string head = "#version 330 core\n" + defines + "\n";
    GLuint vs = compile(name, GL_VERTEX_SHADER, head + vertex);
    GLuint fs = compile(name, GL_FRAGMENT_SHADER, head + fragment);
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        return false;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // GL only marks an attached shader for deletion; it goes away with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char info[1024] = {};
        glGetProgramInfoLog(program, sizeof info, nullptr, info);
        log_line("Renderer: shader " + name + " does not link: " + info);
        glDeleteProgram(program);
        return false;
    }
    if (m_program) glDeleteProgram(m_program);
    m_program = program;
    return true;
}

// Asks GL on every call and gives -1 for a name that is not an active uniform; glUniform calls
// silently ignore that location.
GLint GlProgram::uniform(const char* name) const { return glGetUniformLocation(m_program, name); }

std::string gl_description() {
    auto str = [](GLenum what) {
        const GLubyte* s = glGetString(what);
        return s ? std::string(reinterpret_cast<const char*>(s)) : std::string("?");
    };
    return "OpenGL " + str(GL_VERSION) + " on " + str(GL_RENDERER);
}

}  // namespace citybus
