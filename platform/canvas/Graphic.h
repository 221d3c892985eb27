#pragma once
// What the canvas draws: images (a colour, a named picture, a fill) and texts. Both are pointer
// targets unless `raycastTarget` is off; the target's event trigger is the nearest one on its
// object or above it.

#include <string>

#include "platform/canvas/Canvas.h"
#include "platform/render/Picture.h"

namespace eng {

class Graphic : public Component {
public:
    static void Describe(TypeBuilder<Graphic>& t);

    Color color = Color::White();
    bool raycastTarget = true;

    Color GetColor() const { return color; }
    void SetColor(Color c) { color = c; }
    float Alpha() const { return color.a; }
    void SetAlpha(float a) { color.a = a; }

    // Appends the draw of this element at `node` with the groups' alpha.
    virtual void Draw(RenderFrame& frame, const CanvasService::Node& node, std::uint32_t order) = 0;
};

enum class ImageFillMethod : std::uint8_t { Horizontal, Vertical, Radial };
template <>
struct EnumNames<ImageFillMethod> {
    static constexpr const char* names[] = {"Horizontal", "Vertical", "Radial"};
};

// Content: {"type": "Image", "color": [1,1,1,1], "picture": "icon:coin", "fillAmount": 1,
//           "fillMethod": "Horizontal", "fillOrigin": 0}   origin 0: left or bottom, 1: right or top
class Image : public Graphic {
public:
    static void Describe(TypeBuilder<Image>& t);

    std::string picture = "white";  // a name of Pictures::Find
    float fillAmount = 1.0f;        // 0..1
    ImageFillMethod fillMethod = ImageFillMethod::Horizontal;
    int fillOrigin = 0;

    float FillAmount() const { return Clamp01(fillAmount); }
    void SetFillAmount(float amount) { fillAmount = Clamp01(amount); }
    // False (picture unchanged) for an unknown name.
    bool SetPicture(std::string_view name);
    void SetPicture(Picture p);
    Picture GetPicture();

    void Draw(RenderFrame& frame, const CanvasService::Node& node, std::uint32_t order) override;

private:
    Picture resolved = Picture::White;
    bool pictureKnown = false;
};

enum class TextAnchor : std::uint8_t {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};
template <>
struct EnumNames<TextAnchor> {
    static constexpr const char* names[] = {"UpperLeft",  "UpperCenter",  "UpperRight",
                                            "MiddleLeft", "MiddleCenter", "MiddleRight",
                                            "LowerLeft",  "LowerCenter",  "LowerRight"};
};

// Content: {"type": "Text", "text": "TAP TO START", "fontSize": 96, "color": [1,1,1,1],
//           "alignment": "MiddleCenter", "bestFit": true, "minFontSize": 40, "longestText": "TOO SLOW"}
// Font sizes in canvas units. With `bestFit` a text too long for its box is drawn smaller, down to
// `minFontSize`, so it never leaves the box. `longestText` is the longest the game may write there
// (a message, a large count), for the layout report; it is never drawn.
class Text : public Graphic {
public:
    static void Describe(TypeBuilder<Text>& t);

    std::string text;
    float fontSize = 48.0f;
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool bestFit = false;
    float minFontSize = 1.0f;
    std::string longestText;

    const std::string& GetText() const { return text; }
    void SetText(std::string_view value) { text.assign(value); }
    // The size `value` is drawn at in a box of `box` canvas units: the font size, or with best fit
    // the largest size up to it at which the line fits (not below minFontSize).
    float FittedFontSize(std::string_view value, UiPoint box) const;

    void Draw(RenderFrame& frame, const CanvasService::Node& node, std::uint32_t order) override;
};

}  // namespace eng
