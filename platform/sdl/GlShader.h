#pragma once
// A linked GLSL program built from sources of the shared OpenGL ES 3.0 subset. Needs a current
// OpenGL context; destroy it before the context goes.

#include <epoxy/gl.h>

#include <string>

namespace eng {

class GlShader {
public:
    GlShader() = default;
    ~GlShader();
    GlShader(const GlShader&) = delete;
    GlShader& operator=(const GlShader&) = delete;

    // Compiles and links; on failure logs the driver's message under `name` and returns false.
    bool Build(const char* name, const char* vertexSource, const char* fragmentSource);
    // "#version 330 core" on desktop OpenGL, "#version 300 es" on OpenGL ES contexts.
    static const char* VersionLine();

    GLuint Id() const { return program; }
    void Use() const { glUseProgram(program); }
    // Locations are looked up once at build time by the renderer, never per frame.
    GLint Uniform(const char* uniformName) const { return glGetUniformLocation(program, uniformName); }

private:
    GLuint program = 0;
};

}  // namespace eng
