#include "platform/sdl/PictureAtlas.h"

#include <cstring>

#include "platform/sdl/GlShader.h"
#include "platform/sdl/Shaders.h"

namespace eng {

namespace {
constexpr int kCount = static_cast<int>(Picture::Count);
constexpr int kRows = (kCount + PictureAtlas::kColumns - 1) / PictureAtlas::kColumns;
constexpr int kLevels = 5;

// The next mipmap level: each texel the average of the 2x2 block under it (sides are even down
// to the last level).
void HalveLevel(const std::vector<std::uint8_t>& rgba, int width, int height,
                std::vector<std::uint8_t>& out) {
    const int w = width / 2, h = height / 2;
    out.resize(static_cast<std::size_t>(w) * h * 4);
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::uint8_t* a =
                rgba.data() + static_cast<std::size_t>(y) * 2 * row + static_cast<std::size_t>(x) * 8;
            const std::uint8_t* b = a + row;
            std::uint8_t* o = out.data() + (static_cast<std::size_t>(y) * w + x) * 4;
            for (int c = 0; c < 4; ++c)
                o[c] = static_cast<std::uint8_t>((a[c] + a[c + 4] + b[c] + b[c + 4] + 2) / 4);
        }
}
}  // namespace

PictureAtlas::~PictureAtlas() {
    if (texture) glDeleteTextures(1, &texture);
}

AtlasCell PictureAtlas::Cell(Picture picture) const {
    int index = static_cast<int>(picture);
    if (index <= 0 || index >= kCount) return {};
    float w = 1.0f / kColumns, h = 1.0f / kRows;
    return {(index % kColumns) * w, (index / kColumns) * h, w, h};
}

bool PictureAtlas::Bake(GLuint quadVao) {
    GlShader shader;
    if (!shader.Build("picture", shaders::kPictureVertex, shaders::kPictureFragment)) return false;
    const int width = kColumns * kCellPixels, height = kRows * kCellPixels;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // Few levels: a cell's empty border is wide enough that neighbours do not bleed in at these.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, kLevels - 1);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (complete) {
        glViewport(0, 0, width, height);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glClearColor(1, 1, 1, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        shader.Use();
        glUniform1f(shader.Uniform("uPixel"), 2.0f / kCellPixels);
        GLint cellRect = shader.Uniform("uCellRect"), pictureId = shader.Uniform("uPicture");
        glBindVertexArray(quadVao);
        for (int i = 1; i < kCount; ++i) {
            AtlasCell c = Cell(static_cast<Picture>(i));
            glUniform4f(cellRect, c.u * 2 - 1, c.v * 2 - 1, c.width * 2, c.height * 2);
            glUniform1i(pictureId, i);
            glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        }
        // The smaller levels are averaged here rather than by glGenerateMipmap, which on a software
        // renderer compiles blit shaders for every level and costs more than the drawing.
        std::vector<std::uint8_t> level(static_cast<std::size_t>(width) * height * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, level.data());
        glBindTexture(GL_TEXTURE_2D, texture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        std::vector<std::uint8_t> half;
        for (int index = 1, w = width, h = height; index <= kLevels - 1; ++index) {
            HalveLevel(level, w, h, half);
            w /= 2;
            h /= 2;
            glTexImage2D(GL_TEXTURE_2D, index, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, half.data());
            level.swap(half);
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fbo);
    return complete;
}

}  // namespace eng

namespace eng {

bool PictureAtlas::DrawAlone(Picture picture, int pixels, std::vector<std::uint8_t>& rgba) {
    if (pixels <= 0 || picture == Picture::White || picture >= Picture::Count) return false;
    GlShader shader;
    if (!shader.Build("picture", shaders::kPictureVertex, shaders::kPictureFragment)) return false;
    const float corners[] = {0, 0, 1, 0, 0, 1, 1, 1};
    GLuint vao = 0, buffer = 0, target = 0, fbo = 0;
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glGenTextures(1, &target);
    glBindTexture(GL_TEXTURE_2D, target);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, pixels, pixels, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
    bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (ok) {
        glViewport(0, 0, pixels, pixels);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        shader.Use();
        glUniform1f(shader.Uniform("uPixel"), 2.0f / static_cast<float>(pixels));
        glUniform4f(shader.Uniform("uCellRect"), -1, -1, 2, 2);
        glUniform1i(shader.Uniform("uPicture"), static_cast<int>(picture));
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        const std::size_t row = static_cast<std::size_t>(pixels) * 4;
        rgba.assign(row * static_cast<std::size_t>(pixels), 0);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, pixels, pixels, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        // OpenGL's first row is the bottom one.
        std::vector<std::uint8_t> swap(row);
        for (int y = 0; y < pixels / 2; ++y) {
            std::uint8_t* a = rgba.data() + static_cast<std::size_t>(y) * row;
            std::uint8_t* b = rgba.data() + static_cast<std::size_t>(pixels - 1 - y) * row;
            std::memcpy(swap.data(), a, row);
            std::memcpy(a, b, row);
            std::memcpy(b, swap.data(), row);
        }
        ok = glGetError() == GL_NO_ERROR;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fbo);
    glDeleteTextures(1, &target);
    glDeleteBuffers(1, &buffer);
    glDeleteVertexArrays(1, &vao);
    return ok;
}

}  // namespace eng
