#pragma once
// The GLSL of the renderer. Every source is written inside the OpenGL ES 3.0 subset and gets its
// version line from GlShader, so "#version 330 core" versus "#version 300 es" is the only difference.

namespace eng::shaders {

extern const char* const kLitVertex;
extern const char* const kLitFragment;
extern const char* const kShadowVertex;
extern const char* const kShadowFragment;
extern const char* const kParticleVertex;
extern const char* const kParticleFragment;
extern const char* const kLineVertex;
extern const char* const kLineFragment;
extern const char* const kSceneCopyVertex;
extern const char* const kSceneCopyFragment;
extern const char* const kUiVertex;
extern const char* const kUiFragment;
extern const char* const kPictureVertex;
extern const char* const kPictureFragment;

}  // namespace eng::shaders
