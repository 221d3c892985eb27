#pragma once
// How wide and tall a line of UI text is at a font size, measured with the UI font itself (through
// FreeType), so that texts can shrink to fit their box and the layout report can tell what leaves it,
// headless as in the window. Advances are read once at a reference size and scaled, which matches
// the drawn text to within a few percent; without a font, an average advance stands in.

#include <string_view>

namespace eng {

struct TextExtent {
    float width = 0;   // same units as the font size
    float height = 0;  // one line: ascent plus descent
};

class TextMetrics {
public:
    // The UI font's line at `fontSize` (canvas units or pixels alike). Main thread only.
    static TextExtent Measure(std::string_view utf8, float fontSize);
    // False when no UI font was found and the estimate is used.
    static bool HasFont();
    // The font file the UI draws with: the first of the search list that exists, or empty.
    static const char* FontFile();
};

}  // namespace eng
