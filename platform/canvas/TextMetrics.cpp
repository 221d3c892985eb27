/*
 * Measures a line of text by adding up per-character advances from a table and scaling the sum to
 * the wanted font size. The first call to Measure or HasFont fills the table through FreeType from
 * the file that FontFile picked; later calls only read it. The table is a function static with no
 * lock around its filling, which is why callers stay on one thread.
 */
#include "platform/canvas/TextMetrics.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <array>
#include <filesystem>

namespace eng {

namespace {

// Bold and rounded first; the fallback is the plain bold sans that the renderer falls back to too.
constexpr const char* kFontFiles[] = {
    "/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
};
constexpr int kReferenceSize = 256;  // pixels; advances are scaled from it
constexpr int kTableSize = 0x250;    // Latin, Latin-1 and Latin Extended; others take the average

struct FontTable {
    bool loaded = false;
    bool found = false;
    std::array<float, kTableSize> advance{};  // at kReferenceSize
    float average = 0.6f * kReferenceSize;
    float lineHeight = 1.15f * kReferenceSize;
};

FontTable& Table() {
    static FontTable table;
    if (table.loaded) return table;
    // Set before anything can fail, so a missing or unreadable font is tried once and the
    // estimates stay in force, instead of the file being opened again for each measurement.
    table.loaded = true;
    const char* file = TextMetrics::FontFile();
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (!*file || FT_Init_FreeType(&library) != 0) return table;
    if (FT_New_Face(library, file, 0, &face) == 0 && FT_Set_Pixel_Sizes(face, 0, kReferenceSize) == 0) {
        table.found = true;
        const FT_Size_Metrics& m = face->size->metrics;
        // FreeType gives these metrics in 1/64 pixel, and the descender is negative below the
        // baseline, so subtracting it adds the depth.
        table.lineHeight = static_cast<float>(m.ascender - m.descender) / 64.0f;
        float sum = 0;
        int counted = 0;
        for (int c = 0; c < kTableSize; ++c) {
            FT_UInt glyph = FT_Get_Char_Index(face, static_cast<FT_ULong>(c));
            // A character the font lacks keeps advance 0, which Measure takes as "use the
            // average".
            if (glyph == 0 || FT_Load_Glyph(face, glyph, FT_LOAD_DEFAULT) != 0) continue;
            table.advance[size_t(c)] = static_cast<float>(face->glyph->advance.x) / 64.0f;
            if (c >= 'A' && c <= 'z') sum += table.advance[size_t(c)], ++counted;
        }
        if (counted) table.average = sum / static_cast<float>(counted);
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return table;
}

// The next code point of UTF-8 text; malformed bytes count as one unknown character each.
char32_t NextCodePoint(std::string_view s, size_t& i) {
    auto byte = static_cast<unsigned char>(s[i++]);
    int extra = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : byte >= 0xC0 ? 1 : 0;
    char32_t c = extra == 3 ? byte & 0x07 : extra == 2 ? byte & 0x0F : extra == 1 ? byte & 0x1F : byte;
    for (int k = 0; k < extra && i < s.size(); ++k)
        c = (c << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    return c;
}

}  // namespace

const char* TextMetrics::FontFile() {
    static const char* file = [] {
        std::error_code error;
        for (const char* path : kFontFiles)
            if (std::filesystem::exists(path, error)) return path;
        return "";
    }();
    return file;
}

bool TextMetrics::HasFont() {
    return Table().found;
}

TextExtent TextMetrics::Measure(std::string_view utf8, float fontSize) {
    const FontTable& t = Table();
    float width = 0;
    for (size_t i = 0; i < utf8.size();) {
        char32_t c = NextCodePoint(utf8, i);
        float a = c < kTableSize ? t.advance[size_t(c)] : 0.0f;
        // Without a font every advance is 0, so ten characters at size 48 measure 10 * 0.6 * 48 =
        // 288 wide.
        width += a > 0 ? a : t.average;
    }
    float scale = fontSize / static_cast<float>(kReferenceSize);
    return {width * scale, t.lineHeight * scale};
}

}  // namespace eng
