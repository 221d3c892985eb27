/*
 * Draws into an in-memory RGBA buffer, four bytes to a pixel with the top row first, and hands it
 * to WritePng for saving. Every shape works out which pixels it covers, clips that range to the
 * picture and passes each pixel to Blend, the one place where drawing changes the buffer. Line is
 * built on FillPolygon, or on FillCircle when it has no length. Text needs an earlier successful
 * SetFont and passes FreeType's glyph coverage to Blend, which is what softens its edges.
 */
#include "platform/image/Raster.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/image/PngFile.h"

namespace eng {

// Owns the FreeType handles. The face belongs to the library, so it has to be released first. Both
// start null and are tested, so a Font that SetFont opened only halfway can still be deleted.
struct Raster::Font {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ~Font() {
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
};

// Negative sizes become 0 and give an empty buffer. The background is stored as given, alpha
// included, and not blended. The width is widened to size_t before the multiplication so that a
// large picture does not overflow int.
Raster::Raster(int w, int h, Rgba background)
    : width(std::max(0, w)), height(std::max(0, h)), pixels(static_cast<std::size_t>(width) * height * 4) {
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = background.r;
        pixels[i + 1] = background.g;
        pixels[i + 2] = background.b;
        pixels[i + 3] = background.a;
    }
}

Raster::~Raster() {
    delete font;
}

Raster::Raster(Raster&& other) noexcept
    : width(other.width), height(other.height), pixels(std::move(other.pixels)), font(other.font) {
    // Ownership of the font moves across; without this both destructors would delete the same
    // Font.
    other.font = nullptr;
}

Raster& Raster::operator=(Raster&& other) noexcept {
    // Assigning a raster to itself would otherwise delete the font and then keep the dangling
    // pointer.
    if (this != &other) {
        delete font;
        width = other.width;
        height = other.height;
        pixels = std::move(other.pixels);
        font = other.font;
        other.font = nullptr;
    }
    return *this;
}

Rgba Raster::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return {0, 0, 0, 0};
    const std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

// Pixels outside the picture are ignored, so callers such as Text need no clipping of their own.
// Coverage and the colour's alpha multiply into one weight: alpha 128 at full coverage gives about
// 0.502, which turns a channel of 0 under 255 into 128. The stored alpha moves towards 255 by the
// same weight, from 100 to 178 in that case.
void Raster::Blend(int x, int y, Rgba c, float coverage) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 4];
    const float a = std::clamp(coverage, 0.0f, 1.0f) * (c.a / 255.0f);
    auto mix = [a](std::uint8_t under, std::uint8_t over) {
        return static_cast<std::uint8_t>(std::lround(under + (over - under) * a));
    };
    p[0] = mix(p[0], c.r);
    p[1] = mix(p[1], c.g);
    p[2] = mix(p[2], c.b);
    p[3] = static_cast<std::uint8_t>(std::lround(p[3] + (255 - p[3]) * a));
}

void Raster::FillRect(float x0, float y0, float x1, float y1, Rgba colour) {
    if (x1 < x0) std::swap(x0, x1);
    if (y1 < y0) std::swap(y0, y1);
    // A pixel is painted when its centre lies between the edges, both included. From 2 to 5 this
    // gives ceil(1.5) = 2 to floor(4.5) = 4, three columns, so a neighbour starting at 5 neither
    // overlaps nor leaves a gap.
    const int xa = std::max(0, static_cast<int>(std::ceil(x0 - 0.5f)));
    const int xb = std::min(width - 1, static_cast<int>(std::floor(x1 - 0.5f)));
    const int ya = std::max(0, static_cast<int>(std::ceil(y0 - 0.5f)));
    const int yb = std::min(height - 1, static_cast<int>(std::floor(y1 - 0.5f)));
    for (int y = ya; y <= yb; ++y)
        for (int x = xa; x <= xb; ++x) Blend(x, y, colour, 1.0f);
}

// Works row by row: finds where the outline crosses the line through the row's pixel centres,
// sorts those crossings and fills between pairs of them.
void Raster::FillPolygon(const std::vector<Point2>& points, Rgba colour) {
    if (points.size() < 3) return;
    float top = points[0].y, bottom = points[0].y;
    for (const Point2& p : points) {
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    const int ya = std::max(0, static_cast<int>(std::ceil(top - 0.5f)));
    const int yb = std::min(height - 1, static_cast<int>(std::floor(bottom - 0.5f)));
    std::vector<float> crossings;
    for (int y = ya; y <= yb; ++y) {
        const float cy = y + 0.5f;
        crossings.clear();
        for (std::size_t i = 0; i < points.size(); ++i) {
            const Point2& a = points[i];
            // The modulo joins the last point to the first, so callers need not repeat the
            // starting point.
            const Point2& b = points[(i + 1) % points.size()];
            // A point exactly on the row counts as above it. An outline passing through such a
            // point is then counted once, a tip there twice or not at all, so crossings stay even
            // in number. Horizontal edges are skipped too, which keeps the division below from
            // dividing by zero.
            if ((a.y <= cy) == (b.y <= cy)) continue;
            crossings.push_back(a.x + (cy - a.y) / (b.y - a.y) * (b.x - a.x));
        }
        std::sort(crossings.begin(), crossings.end());
        // Crossings at 2, 5, 8 and 11 paint pixels 2 to 4 and 8 to 10; the stretch from 5 to 8
        // stays a hole.
        for (std::size_t i = 0; i + 1 < crossings.size(); i += 2) {
            const int xa = std::max(0, static_cast<int>(std::ceil(crossings[i] - 0.5f)));
            const int xb = std::min(width - 1, static_cast<int>(std::floor(crossings[i + 1] - 0.5f)));
            for (int x = xa; x <= xb; ++x) Blend(x, y, colour, 1.0f);
        }
    }
}

void Raster::FillCircle(float cx, float cy, float radius, Rgba colour) {
    // The bounding box is rounded outwards, so it may hold pixels outside the circle; the distance
    // test below decides.
    const int xa = std::max(0, static_cast<int>(std::floor(cx - radius)));
    const int xb = std::min(width - 1, static_cast<int>(std::ceil(cx + radius)));
    const int ya = std::max(0, static_cast<int>(std::floor(cy - radius)));
    const int yb = std::min(height - 1, static_cast<int>(std::ceil(cy + radius)));
    for (int y = ya; y <= yb; ++y)
        for (int x = xa; x <= xb; ++x) {
            const float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
            if (dx * dx + dy * dy <= radius * radius) Blend(x, y, colour, 1.0f);
        }
}

void Raster::StrokeCircle(float cx, float cy, float radius, float lineWidth, Rgba colour) {
    // The line straddles the radius: radius 10 and width 4 cover distances 8 to 12. A line wider
    // than the diameter has its inner radius held at 0 and becomes a full disc.
    const float outer = radius + lineWidth / 2, inner = std::max(0.0f, radius - lineWidth / 2);
    const int xa = std::max(0, static_cast<int>(std::floor(cx - outer)));
    const int xb = std::min(width - 1, static_cast<int>(std::ceil(cx + outer)));
    const int ya = std::max(0, static_cast<int>(std::floor(cy - outer)));
    const int yb = std::min(height - 1, static_cast<int>(std::ceil(cy + outer)));
    for (int y = ya; y <= yb; ++y)
        for (int x = xa; x <= xb; ++x) {
            const float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
            const float d2 = dx * dx + dy * dy;
            if (d2 <= outer * outer && d2 >= inner * inner) Blend(x, y, colour, 1.0f);
        }
}

void Raster::Line(Point2 from, Point2 to, float lineWidth, Rgba colour) {
    const float dx = to.x - from.x, dy = to.y - from.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    // Too short to have a direction to divide by, so it becomes a dot as wide as the line.
    if (length < 1e-4f) {
        FillCircle(from.x, from.y, lineWidth / 2, colour);
        return;
    }
    // The direction turned by a quarter and scaled to half the width. From (0, 0) to (10, 0) with
    // width 4 it is (0, 2), so the corners lie at y = 2 and y = -2. The ends are cut square at
    // both points.
    const float nx = -dy / length * lineWidth / 2, ny = dx / length * lineWidth / 2;
    FillPolygon({{from.x + nx, from.y + ny},
                 {to.x + nx, to.y + ny},
                 {to.x - nx, to.y - ny},
                 {from.x - nx, from.y - ny}},
                colour);
}

bool Raster::SetFont(const std::string& fontFile) {
    // The old font goes first, so a failed load leaves no font at all rather than the previous
    // one.
    delete font;
    font = new Font;
    if (fontFile.empty() || FT_Init_FreeType(&font->library) != 0 ||
        FT_New_Face(font->library, fontFile.c_str(), 0, &font->face) != 0) {
        delete font;
        font = nullptr;
        return false;
    }
    return true;
}

namespace {
// The next code point of `text` from `i` (a byte that starts no valid sequence stands for itself).
char32_t NextCodePoint(std::string_view text, std::size_t& i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    // A sequence cut off by the end of the text is read as a single byte, so the loop below never
    // reads past the end.
    if (i + extra >= text.size()) extra = 0;
    // The mask drops the length bits of the lead byte. For E2 82 AC, extra is 2 and the mask 0x0F,
    // leaving 2; the next two bytes add six bits each and give U+20AC.
    char32_t cp = extra == 0 ? lead : lead & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) cp = (cp << 6) | (byte(i + k) & 0x3F);
    i += 1 + extra;
    return cp;
}
}  // namespace

float Raster::Text(float x, float y, std::string_view utf8, float pixelSize, Rgba colour) {
    if (!font) return 0;
    // A width of 0 tells FreeType to use the height for both. The size is cut to whole pixels, so
    // 13.7 becomes 13, and is at least 1.
    FT_Set_Pixel_Sizes(font->face, 0, static_cast<FT_UInt>(std::max(1.0f, pixelSize)));
    float pen = x;
    for (std::size_t i = 0; i < utf8.size();) {
        const char32_t cp = NextCodePoint(utf8, i);
        // NextCodePoint has already moved `i` on, so a glyph that fails to load is skipped without
        // looping forever, and the pen stays put.
        if (FT_Load_Char(font->face, cp, FT_LOAD_RENDER) != 0) continue;
        const FT_GlyphSlot g = font->face->glyph;
        const int left = static_cast<int>(std::lround(pen)) + g->bitmap_left;
        // FreeType measures bitmap_top upwards from the baseline while y runs down here, hence the
        // subtraction.
        const int top = static_cast<int>(std::lround(y)) - g->bitmap_top;
        for (unsigned row = 0; row < g->bitmap.rows; ++row)
            for (unsigned col = 0; col < g->bitmap.width; ++col) {
                const unsigned char v = g->bitmap.buffer[row * g->bitmap.pitch + col];
                if (v) Blend(left + static_cast<int>(col), top + static_cast<int>(row), colour, v / 255.0f);
            }
        // The advance is in 64ths of a pixel, so 640 means 10 pixels. The pen keeps its fraction
        // and is rounded only for drawing, so rounding errors do not add up along the line.
        pen += g->advance.x / 64.0f;
    }
    return pen - x;
}

bool Raster::SavePng(const std::string& path, std::string& error) const {
    return WritePng(path, pixels, width, height, true, error);
}

}  // namespace eng
