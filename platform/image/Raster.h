#pragma once
// A picture in memory, drawn in software: filled rectangles, polygons, circles, thick lines and text,
// each blended over what is there by its alpha. Coordinates are pixels from the top left, x right and
// y down; shapes are sampled at pixel centres, so edges are hard (no anti-aliasing) except text's.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

struct Rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
    bool operator==(const Rgba&) const = default;
};

struct Point2 {
    float x = 0, y = 0;
};

class Raster {
public:
    Raster(int width, int height, Rgba background);
    ~Raster();
    Raster(Raster&&) noexcept;
    Raster& operator=(Raster&&) noexcept;

    int Width() const { return width; }
    int Height() const { return height; }
    // The pixel at x, y; transparent black outside the picture.
    Rgba At(int x, int y) const;
    const std::vector<std::uint8_t>& Pixels() const { return pixels; }  // RGBA rows, top first

    void FillRect(float x0, float y0, float x1, float y1, Rgba colour);
    // A convex or concave polygon, by the even-odd rule.
    void FillPolygon(const std::vector<Point2>& points, Rgba colour);
    void FillCircle(float cx, float cy, float radius, Rgba colour);
    void StrokeCircle(float cx, float cy, float radius, float width, Rgba colour);
    void Line(Point2 from, Point2 to, float width, Rgba colour);

    // Loads the font for Text; false (and Text draws nothing) when the file cannot be read.
    bool SetFont(const std::string& fontFile);
    // A line of text whose baseline starts at x, y; returns its advance in pixels.
    float Text(float x, float y, std::string_view utf8, float pixelSize, Rgba colour);

    // Writes the picture as an 8-bit RGBA PNG; false with `error` (naming the file) when it cannot.
    bool SavePng(const std::string& path, std::string& error) const;

private:
    void Blend(int x, int y, Rgba colour, float coverage);

    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels;
    struct Font;
    Font* font = nullptr;
};

}  // namespace eng
