/*
 * Fills one texture with a grid of pictures and its smaller levels, either from a cache file or by
 * drawing each cell with the picture shader. Bake tries the cache first, and a hit skips the
 * shader build and the framebuffer. Otherwise it draws level 0, reads it back, halves it on the
 * CPU and offers the same bytes to the cache. Cell supplies the grid position both for drawing
 * here and for sampling later, so the two cannot drift apart. DrawAlone renders a single picture
 * with its own temporary objects and leaves the atlas texture alone.
 */
#include "platform/sdl/PictureAtlas.h"

#include <cstring>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/core/Log.h"
#include "platform/sdl/GlShader.h"
#ifndef __EMSCRIPTEN__
#include "platform/sdl/PictureAtlasCache.h"
#endif
#include "platform/sdl/Shaders.h"

namespace eng {

namespace {
constexpr int kCount = static_cast<int>(Picture::Count);
// Rounds up so a part-filled last row still gets its place: 13 pictures in 4 columns give (13 + 3)
// / 4 = 4 rows.
constexpr int kRows = (kCount + PictureAtlas::kColumns - 1) / PictureAtlas::kColumns;
// Level 4 shrinks a 256-pixel cell to 16 pixels. Halving needs even sides at each step, so
// kCellPixels must stay divisible by 16.
constexpr int kLevels = 5;

// The next mipmap level: each texel the average of the 2x2 block under it (sides are even down
// to the last level).
void HalveLevel(const std::uint8_t* rgba, int width, int height, std::uint8_t* out) {
    const int w = width / 2, h = height / 2;
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::uint8_t* a =
                rgba + static_cast<std::size_t>(y) * 2 * row + static_cast<std::size_t>(x) * 8;
            const std::uint8_t* b = a + row;
            std::uint8_t* o = out + (static_cast<std::size_t>(y) * w + x) * 4;
            // Adding 2 before the division rounds to nearest: a sum of 10 gives 12 / 4 = 3, where
            // plain division would give 2. The four channels are averaged separately, so colour is
            // not weighted by alpha.
            for (int c = 0; c < 4; ++c)
                o[c] = static_cast<std::uint8_t>((a[c] + a[c + 4] + b[c] + b[c + 4] + 2) / 4);
        }
}

// A 1024x1024 atlas takes 4194304 bytes at level 0 and, as 64x64, 16384 bytes at level 4.
std::size_t LevelBytes(int width, int height, int level) {
    return static_cast<std::size_t>(width >> level) * static_cast<std::size_t>(height >> level) * 4;
}

// The size of the cache payload and of the buffer that holds the levels back to back, largest
// first.
std::size_t AllLevelsBytes(int width, int height) {
    std::size_t bytes = 0;
    for (int level = 0; level < kLevels; ++level) bytes += LevelBytes(width, height, level);
    return bytes;
}

#ifndef __EMSCRIPTEN__
// Everything the pixels depend on: the picture shader, the atlas's layout and the driver that draws.
std::uint64_t CacheKey() {
    auto text = [](GLenum name) {
        const GLubyte* value = glGetString(name);
        // glGetString can return null, for instance after an error, and a string_view must not be
        // built from a null pointer.
        return value ? std::string_view(reinterpret_cast<const char*>(value)) : std::string_view();
    };
    // The spaces keep neighbouring numbers apart, so 25 and 64 cannot read like 256 and 4. A new
    // picture changes kCount and so the key.
    const std::string layout = std::to_string(PictureAtlas::kCellPixels) + " " +
                               std::to_string(PictureAtlas::kColumns) + " " + std::to_string(kCount) + " " +
                               std::to_string(kLevels);
    return PictureAtlasCache::KeyOf({GlShader::VersionLine(), shaders::kPictureVertex,
                                     shaders::kPictureFragment, layout, text(GL_VENDOR), text(GL_RENDERER),
                                     text(GL_VERSION)});
}
#endif

}  // namespace

PictureAtlas::~PictureAtlas() {
    if (texture) glDeleteTextures(1, &texture);
}

AtlasCell PictureAtlas::Cell(Picture picture) const {
    int index = static_cast<int>(picture);
    // Index 0 and values outside the enum's range get the zero-width cell, which stands for plain
    // colour.
    if (index <= 0 || index >= kCount) return {};
    float w = 1.0f / kColumns, h = 1.0f / kRows;
    // Index 6 lands in column 2 of row 1: u is 0.5, v is one row height and the width is 0.25.
    return {(index % kColumns) * w, (index / kColumns) * h, w, h};
}

bool PictureAtlas::Bake(GLuint quadVao, const std::filesystem::path& cacheFile) {
    const int width = kColumns * kCellPixels, height = kRows * kCellPixels;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Few levels: a cell's empty border is wide enough that neighbours do not bleed in at these.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, kLevels - 1);
    // This filter needs each level up to GL_TEXTURE_MAX_LEVEL to be present; with one missing the
    // texture is incomplete and cannot be sampled properly. Both paths below therefore upload
    // kLevels levels.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);

    const std::size_t bytes = AllLevelsBytes(width, height);
#ifndef __EMSCRIPTEN__  // a page keeps no files of its own beside the save
    const std::uint64_t key = cacheFile.empty() ? 0 : CacheKey();
    std::string problem;
    if (!cacheFile.empty()) {
        // The byte count is part of the request, so a hit is known to be long enough for the
        // offsets walked below.
        if (auto levels = PictureAtlasCache::Read(cacheFile, key, bytes, problem)) {
            std::size_t offset = 0;
            for (int level = 0; level < kLevels; ++level) {
                glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, width >> level, height >> level, 0, GL_RGBA,
                             GL_UNSIGNED_BYTE, levels->data() + offset);
                offset += LevelBytes(width, height, level);
            }
            return glGetError() == GL_NO_ERROR;
        }
        // A file that does not exist leaves `problem` empty, so a first start logs nothing here.
        if (!problem.empty()) Log::Info("render", problem + "; the pictures are drawn again");
    }
#endif

    GlShader shader;
    if (!shader.Build("picture", shaders::kPictureVertex, shaders::kPictureFragment)) return false;
    // The null pointer only reserves storage for level 0, which the framebuffer then draws into.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    std::vector<std::uint8_t> levels;
    if (complete) {
        glViewport(0, 0, width, height);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        // Clear to white with zero alpha: the averaging ignores alpha, so empty texels mixed into
        // a picture's edge would darken it if they were black.
        glClearColor(1, 1, 1, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        shader.Use();
        glUniform1f(shader.Uniform("uPixel"), 2.0f / kCellPixels);
        GLint cellRect = shader.Uniform("uCellRect"), pictureId = shader.Uniform("uPicture");
        glBindVertexArray(quadVao);
        // Starts at 1 because index 0 has no cell; its zero-size rectangle would draw nothing.
        for (int i = 1; i < kCount; ++i) {
            AtlasCell c = Cell(static_cast<Picture>(i));
            // Maps 0..1 atlas coordinates to -1..1 clip space. For index 6, u = 0.5 becomes x = 0
            // and the width 0.25 becomes 0.5.
            glUniform4f(cellRect, c.u * 2 - 1, c.v * 2 - 1, c.width * 2, c.height * 2);
            glUniform1i(pictureId, i);
            glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        }
        // The smaller levels are averaged here rather than by glGenerateMipmap, which on a software
        // renderer compiles blit shaders for every level and costs more than the drawing.
        levels.resize(bytes);
        // The read-back fills the front of the buffer with level 0. Its first row is the bottom
        // one, as glTexImage2D expects, so no flip is needed here.
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, levels.data());
        glBindTexture(GL_TEXTURE_2D, texture);
        std::size_t offset = 0;
        for (int level = 1; level < kLevels; ++level) {
            // Each level starts where the one before it ends, the same layout the cache path reads
            // back.
            std::size_t next = offset + LevelBytes(width, height, level - 1);
            // Source and destination lie in the same vector without overlapping. It already has
            // its full size, so the pointers stay valid.
            HalveLevel(levels.data() + offset, width >> (level - 1), height >> (level - 1),
                       levels.data() + next);
            glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, width >> level, height >> level, 0, GL_RGBA,
                         GL_UNSIGNED_BYTE, levels.data() + next);
            offset = next;
        }
    }
    // Only the framebuffer binding is put back. The viewport, clear colour, disabled depth test
    // and disabled blending stay as set above, so later drawing must set its own.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fbo);
#ifndef __EMSCRIPTEN__
    // Written only into a data folder that is there already: the game makes its own.
    std::error_code error;
    // A failed write is only logged; the result of Bake depends on the drawing, since the texture
    // is usable without a cache file.
    if (complete && !cacheFile.empty() && std::filesystem::is_directory(cacheFile.parent_path(), error) &&
        !PictureAtlasCache::Write(cacheFile, key, levels, problem))
        Log::Info("render", problem);
#endif
    return complete;
}

}  // namespace eng

namespace eng {

bool PictureAtlas::DrawAlone(Picture picture, int pixels, std::vector<std::uint8_t>& rgba) {
    // White has no drawing of its own, and the other tests keep an empty size or an out-of-range
    // picture from reaching OpenGL.
    if (pixels <= 0 || picture == Picture::White || picture >= Picture::Count) return false;
    GlShader shader;
    if (!shader.Build("picture", shaders::kPictureVertex, shaders::kPictureFragment)) return false;
    // Strip order: the first three corners make one triangle, the last three the other.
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
        // No smaller levels are averaged from this image, so the empty pixels can be transparent
        // black.
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        shader.Use();
        glUniform1f(shader.Uniform("uPixel"), 2.0f / static_cast<float>(pixels));
        // The rectangle spans the whole of clip space, so the picture fills the target.
        glUniform4f(shader.Uniform("uCellRect"), -1, -1, 2, 2);
        glUniform1i(shader.Uniform("uPicture"), static_cast<int>(picture));
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        const std::size_t row = static_cast<std::size_t>(pixels) * 4;
        rgba.assign(row * static_cast<std::size_t>(pixels), 0);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, pixels, pixels, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        // OpenGL's first row is the bottom one.
        std::vector<std::uint8_t> swap(row);
        // Swapping stops at half height, or the rows would be swapped back. With 5 rows, 0 trades
        // with 4 and 1 with 3, while row 2 stays.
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
