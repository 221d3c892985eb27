/*
 * Turns a vertex and a fragment source into one linked program, with a version line picked for the
 * running context. Build sends both stages through Compile, links them, and replaces `program`
 * only once the link has succeeded, so a failed rebuild leaves the earlier program usable. Shaders
 * and programs that fail are deleted after their log has been written.
 */
#include "platform/sdl/GlShader.h"

#include <string>

#include "platform/core/Log.h"

namespace eng {

namespace {

// Precision statements are accepted by desktop GLSL 3.30 too, so both targets share them.
constexpr const char* kPrelude =
    "precision highp float;\n"
    "precision highp int;\n"
    "precision highp sampler2DShadow;\n";

GLuint Compile(const char* name, GLenum stage, const char* source) {
    GLuint shader = glCreateShader(stage);
    // GLSL wants #version ahead of other statements, so the caller's source comes last and must
    // not hold a version line of its own.
    const char* parts[] = {GlShader::VersionLine(), kPrelude, source};
    glShaderSource(shader, 3, parts, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char text[2048] = {};
        glGetShaderInfoLog(shader, sizeof(text), nullptr, text);
        Log::Warning("render", std::string(name) + (stage == GL_VERTEX_SHADER ? " vertex" : " fragment") +
                                   " shader: " + text);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

const char* GlShader::VersionLine() {
    return epoxy_is_desktop_gl() ? "#version 330 core\n" : "#version 300 es\n";
}

GlShader::~GlShader() {
    if (program) glDeleteProgram(program);
}

bool GlShader::Build(const char* name, const char* vertexSource, const char* fragmentSource) {
    GLuint vs = Compile(name, GL_VERTEX_SHADER, vertexSource);
    GLuint fs = Compile(name, GL_FRAGMENT_SHADER, fragmentSource);
    // Both stages are compiled before either is checked, so one run logs the errors of both.
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        return false;
    }
    GLuint linked = glCreateProgram();
    glAttachShader(linked, vs);
    glAttachShader(linked, fs);
    glLinkProgram(linked);
    // An attached shader is only marked for deletion here; it goes when the program does.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(linked, GL_LINK_STATUS, &ok);
    if (!ok) {
        char text[2048] = {};
        glGetProgramInfoLog(linked, sizeof(text), nullptr, text);
        Log::Warning("render", std::string(name) + " program: " + text);
        glDeleteProgram(linked);
        return false;
    }
    if (program) glDeleteProgram(program);
    program = linked;
    return true;
}

}  // namespace eng
