// SDL2_ttf's calls of the text cache over stb_truetype (see shim/SDL_ttf.h). Sizes follow SDL2_ttf:
// the size is pixels per em, a line is ascent to descent high and as wide as its advances.

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

#include <SDL_ttf.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

// Opens a font file into memory and draws single lines of UTF-8 text as 32-bit ARGB surfaces.
// TTF_OpenFont reads the bytes, lets stb_truetype parse them and works out scale, ascent and
// descent once. TTF_RenderUTF8_Blended reuses these for each line: it adds up advances to size the
// surface, merges the glyph bitmaps into a coverage buffer, then writes that as alpha beside the
// colour. Failures return null and leave their reason in one shared string, which TTF_GetError
// hands out.
struct _TTF_Font {
    // stb_truetype keeps a pointer into these bytes instead of a copy, so they must stay put and
    // unchanged for as long as `info` is used.
    std::vector<unsigned char> file;
    stbtt_fontinfo info{};
    float scale = 1;
    int ascent = 0, descent = 0;  // pixels, descent below the baseline is negative
};

namespace {
bool initialised = false;
std::string lastError;

// Appends to `bytes`, so the caller passes an empty vector. An empty file still counts as read.
bool ReadFile(const char* path, std::vector<unsigned char>& bytes) {
    std::FILE* file = std::fopen(path, "rb");
    if (!file) return false;
    unsigned char chunk[16384];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
    bool ok = !std::ferror(file);
    std::fclose(file);
    return ok;
}

// Next code point of UTF-8 text; malformed bytes come out as U+FFFD one at a time.
int NextCodePoint(const unsigned char*& p) {
    unsigned char c = *p++;
    if (c < 0x80) return c;
    // The lead byte's high bits give the number of continuation bytes. A stray continuation byte
    // (10xxxxxx) or 0xF8 and above gives -1.
    int extra = (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
    if (extra < 0) return 0xFFFD;
    // Keeps the lead byte's payload bits. E2 82 AC has extra = 2 and mask 0x0F, so the code goes
    // 0x2, 0x82, 0x20AC.
    int code = c & (0x3F >> extra);
    for (int i = 0; i < extra; ++i) {
        // The terminating zero fails this test too, so a sequence cut short never reads past the
        // end of the text. The offending byte is not consumed and is decoded afresh by the next
        // call.
        if ((*p & 0xC0) != 0x80) return 0xFFFD;
        code = (code << 6) | (*p++ & 0x3F);
    }
    return code;
}
}  // namespace

int TTF_Init(void) {
    initialised = true;
    return 0;
}

int TTF_WasInit(void) {
    return initialised ? 1 : 0;
}

void TTF_Quit(void) {
    initialised = false;
}

// The pointer is into the shared string, so it holds only until the next failure replaces the
// text.
const char* TTF_GetError(void) {
    return lastError.c_str();
}

TTF_Font* TTF_OpenFont(const char* file, int ptsize) {
    auto font = new _TTF_Font;
    if (!ReadFile(file, font->file)) {
        lastError = std::string("cannot read ") + file;
        delete font;
        return nullptr;
    }
    int offset = stbtt_GetFontOffsetForIndex(font->file.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&font->info, font->file.data(), offset)) {
        lastError = std::string(file) + " is not a TrueType font";
        delete font;
        return nullptr;
    }
    font->scale = stbtt_ScaleForMappingEmToPixels(&font->info, static_cast<float>(ptsize));
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&font->info, &ascent, &descent, &gap);
    font->ascent = static_cast<int>(std::ceil(ascent * font->scale));
    font->descent = static_cast<int>(std::floor(descent * font->scale));
    return font;
}

void TTF_CloseFont(TTF_Font* font) {
    delete font;
}

SDL_Surface* TTF_RenderUTF8_Blended(TTF_Font* font, const char* text, SDL_Color color) {
    if (!font || !text || !*text) {
        lastError = "empty text";
        return nullptr;
    }
    std::vector<int> glyphs;
    for (auto p = reinterpret_cast<const unsigned char*>(text); *p;)
        glyphs.push_back(stbtt_FindGlyphIndex(&font->info, NextCodePoint(p)));

    // Pen positions first, so the surface is exactly as wide as the line.
    std::vector<float> pens(glyphs.size());
    float pen = 0;
    // Pens stay fractional, so rounding errors don't add up along the line. Kerning moves the next
    // glyph's pen, and the last glyph has no pair to kern with.
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        pens[i] = pen;
        int advance = 0, bearing = 0;
        stbtt_GetGlyphHMetrics(&font->info, glyphs[i], &advance, &bearing);
        pen += advance * font->scale;
        if (i + 1 < glyphs.size())
            pen += stbtt_GetGlyphKernAdvance(&font->info, glyphs[i], glyphs[i + 1]) * font->scale;
    }
    int width = std::max(1, static_cast<int>(std::ceil(pen)));
    int height = std::max(1, font->ascent - font->descent);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) {
        lastError = SDL_GetError();
        return nullptr;
    }
    std::vector<unsigned char> coverage(static_cast<std::size_t>(width) * height, 0);
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        // The glyph is rasterised at the pen's fraction and placed at its whole part: a pen at
        // 10.4 gives shift 0.4 and column 10 + x0. The box and the bitmap call must get the same
        // shift, or the buffer may not fit the glyph.
        float shift = pens[i] - std::floor(pens[i]);
        int x0, y0, x1, y1;
        stbtt_GetGlyphBitmapBoxSubpixel(&font->info, glyphs[i], font->scale, font->scale, shift, 0, &x0, &y0,
                                        &x1, &y1);
        int gw = x1 - x0, gh = y1 - y0;
        // A space has an advance but no bitmap.
        if (gw <= 0 || gh <= 0) continue;
        std::vector<unsigned char> glyph(static_cast<std::size_t>(gw) * gh);
        stbtt_MakeGlyphBitmapSubpixel(&font->info, glyph.data(), gw, gh, gw, font->scale, font->scale, shift,
                                      0, glyphs[i]);
        int left = static_cast<int>(std::floor(pens[i])) + x0;
        // y0 counts down from the baseline and is negative above it: ascent 30 and y0 = -22 start
        // the glyph at row 8.
        int top = font->ascent + y0;
        for (int y = 0; y < gh; ++y) {
            int ty = top + y;
            if (ty < 0 || ty >= height) continue;
            for (int x = 0; x < gw; ++x) {
                int tx = left + x;
                // Ink can reach beyond the advances, for instance left of the first pen, and is
                // cut off at the surface's edge.
                if (tx < 0 || tx >= width) continue;
                // Overlapping glyphs (kerned pairs) keep the stronger coverage.
                unsigned char& dst = coverage[static_cast<std::size_t>(ty) * width + tx];
                dst = std::max(dst, glyph[static_cast<std::size_t>(y) * gw + x]);
            }
        }
    }
    auto* pixels = static_cast<Uint8*>(surface->pixels);
    for (int y = 0; y < height; ++y) {
        // Surface rows step by `pitch` bytes, which may be more than width * 4, while coverage
        // rows are packed.
        auto* row = reinterpret_cast<Uint32*>(pixels + static_cast<std::size_t>(y) * surface->pitch);
        for (int x = 0; x < width; ++x)
            row[x] = (Uint32{coverage[static_cast<std::size_t>(y) * width + x]} << 24) |
                     (Uint32{color.r} << 16) | (Uint32{color.g} << 8) | Uint32{color.b};
    }
    return surface;
}
