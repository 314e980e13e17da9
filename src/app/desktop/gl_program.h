#pragma once
// A linked shader program with its uniforms looked up once, and the few GL object helpers the
// renderer shares.

#include <string>

#include "app/desktop/gl.h"

namespace citybus {

class GlProgram {
public:
    GlProgram() = default;
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    // Compiles "#version 330 core", then `defines`, then each source. False (and a log line with the
    // compiler's words) when it does not build.
    bool build(const std::string& name, const char* vertex, const char* fragment,
               const std::string& defines = "");
    GLuint id() const { return m_program; }
    GLint uniform(const char* name) const;
    void use() const { glUseProgram(m_program); }

private:
    GLuint m_program = 0;
};

// The GL version and renderer, for the log.
std::string gl_description();

}  // namespace citybus
