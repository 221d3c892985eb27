#pragma once
// The named pictures, drawn once by the picture shader into one mipmapped texture when the
// renderer starts; meshes and the UI then sample their cell. The drawn levels can be kept in a
// file and read back at the next start (PictureAtlasCache). Needs a current OpenGL context.

#include <epoxy/gl.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "platform/render/Picture.h"

namespace eng {

struct AtlasCell {
    float u = 0, v = 0, width = 0, height = 0;  // width 0: no picture, the colour alone
};

class PictureAtlas {
public:
    static constexpr int kCellPixels = 256;
    static constexpr int kColumns = 4;

    PictureAtlas() = default;
    ~PictureAtlas();
    PictureAtlas(const PictureAtlas&) = delete;
    PictureAtlas& operator=(const PictureAtlas&) = delete;

    // `quadVao` draws a unit square (corners 0..1 at location 0) as a triangle strip. With a
    // `cacheFile`, the atlas comes from there when the file holds this very atlas; else it is drawn
    // and written there (a file that cannot be used is said once, in the log).
    bool Bake(GLuint quadVao, const std::filesystem::path& cacheFile = {});
    GLuint Texture() const { return texture; }
    // Draws one picture alone at `pixels` a side, as RGBA with straight alpha, top row first: the
    // game's icon for the desktop comes from here. False if the context cannot draw it.
    static bool DrawAlone(Picture picture, int pixels, std::vector<std::uint8_t>& rgba);
    AtlasCell Cell(Picture picture) const;

private:
    GLuint texture = 0;
};

}  // namespace eng
