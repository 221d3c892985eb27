#pragma once
// Texts of the UI as textures, through SDL2_ttf and a bold rounded font: the game's own copy when
// it is installed with one, else the system's. Each string
// at each size is rendered once and kept while it is drawn; a texture not drawn for a few seconds
// is dropped. Looking a text up allocates nothing, so a steady frame allocates nothing. A text whose
// size keeps changing (a scale tween) is drawn from a few fixed sizes, scaled, instead of being
// rendered again at every new size; once it holds still it gets its exact size.
// Needs a current OpenGL context; main thread only.

#include <epoxy/gl.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

typedef struct _TTF_Font TTF_Font;

namespace eng {

struct TextTexture {
    GLuint texture = 0;
    int width = 0, height = 0;  // pixels of the texture
    float scale = 1.0f;         // drawn at width x height times this
};

class TextCache {
public:
    TextCache() = default;
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    // Finds the font, first in `gameFontFolder` (may be empty); false (with a message naming the
    // font package) when none is there.
    bool Open(const std::string& gameFontFolder = {});
    // The first font file of the search list that exists, or empty.
    static std::string FindFontFile(const std::string& gameFontFolder = {});

    // The texture of `text` at `pixelSize`; an empty texture for an empty text or a failure.
    TextTexture Get(std::string_view text, float pixelSize);
    // Called once per frame after drawing: ages the entries and drops those long unused.
    void EndFrame();
    std::size_t Size() const { return entries.size(); }
    // Texts rendered since the start; stays put across frames that only repeat old texts.
    std::uint64_t RenderCount() const { return renders; }

private:
    struct Entry {
        std::string text;
        int size = 0;
        TextTexture texture;
        std::uint32_t lastUsed = 0;
    };
    TTF_Font* FontOfSize(int size);
    TextTexture Find(std::string_view text, int size, std::uint64_t key);
    TextTexture Render(std::string_view text, int size, std::uint64_t key);
    // How each text's requested size moved lately, by the text's hash.
    struct Motion {
        int size = 0;
        std::uint32_t changedAt = 0;
    };
    std::unordered_map<std::uint64_t, Motion> motion;

    std::string fontFile;
    std::unordered_map<int, TTF_Font*> fonts;
    std::unordered_multimap<std::uint64_t, Entry> entries;
    std::uint32_t frame = 0;
    std::uint64_t renders = 0;
    bool warned = false;
};

}  // namespace eng
