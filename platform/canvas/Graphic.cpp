/*
 * Turns laid-out nodes into the image and text records of a RenderFrame. Place reduces a node's
 * transform to a rectangle, an angle and a vertical scale; each Draw then adds colour, content and
 * the order it was given, and appends the record. Image keeps its resolved picture between draws,
 * while Text works out its font size each time.
 */
#include "platform/canvas/Graphic.h"

#include <algorithm>
#include <cmath>

#include "platform/canvas/TextMetrics.h"
#include "platform/core/TypeRegistry.h"

namespace eng {

void Graphic::Describe(TypeBuilder<Graphic>& t) {
    t.Field("color", &Graphic::color).Field("raycastTarget", &Graphic::raycastTarget);
}

namespace {
// Centre, size and turn of a node's rectangle on the screen.
void Place(const CanvasService::Node& node, PixelRect& rect, float& rotation, float& scaleY) {
    const UiRect& r = node.rect;
    // The rectangle is rebuilt unturned around its transformed centre, with the turn passed
    // separately.
    UiPoint centre = node.toScreen.Apply({r.x + r.width * 0.5f, r.y + r.height * 0.5f});
    const UiAffine& m = node.toScreen;
    // The length of the transformed x axis gives the scale whatever the turn: scale 2 turned 90
    // degrees has a = 0 and b = 2, so 2.
    float sx = std::sqrt(m.a * m.a + m.b * m.b);
    float sy = std::sqrt(m.c * m.c + m.d * m.d);
    rect.width = r.width * sx;
    rect.height = r.height * sy;
    rect.x = centre.x - rect.width * 0.5f;
    rect.y = centre.y - rect.height * 0.5f;
    rotation = std::atan2(m.b, m.a) * kRadToDeg;
    scaleY = sy;
}
}  // namespace

void Image::Describe(TypeBuilder<Image>& t) {
    t.Base<Graphic>()
        .Field("picture", &Image::picture)
        .Field("fillAmount", &Image::fillAmount)
        .Field("fillMethod", &Image::fillMethod)
        .Field("fillOrigin", &Image::fillOrigin);
}

bool Image::SetPicture(std::string_view name) {
    std::optional<Picture> p = Pictures::Find(name);
    // An unknown name changes nothing, so the image keeps the picture it had.
    if (!p) return false;
    picture.assign(name);
    resolved = *p;
    pictureKnown = true;
    return true;
}

void Image::SetPicture(Picture p) {
    picture.assign(Pictures::Name(p));
    resolved = p;
    pictureKnown = true;
}

Picture Image::GetPicture() {
    if (!pictureKnown) {
        // Content names it; an unknown name shows the colour alone.
        resolved = Pictures::Find(picture).value_or(Picture::White);
        // Set for unknown names too, so the lookup is not repeated at each draw. Once it is set,
        // writing `picture` directly has no effect on what is shown; SetPicture does.
        pictureKnown = true;
    }
    return resolved;
}

void Image::Draw(RenderFrame& frame, const CanvasService::Node& node, std::uint32_t order) {
    UiImage img;
    float scaleY;
    Place(node, img.rect, img.rotation, scaleY);
    img.color = color;
    // Group fading is applied to the record, leaving the image's own colour unchanged.
    img.color.a *= node.alpha;
    img.picture = GetPicture();
    img.fill = FillAmount();
    switch (fillMethod) {
        case ImageFillMethod::Horizontal:
            // Origin 1 picks the right or top side and other values the left or bottom; a radial
            // fill ignores it.
            img.fillMethod = fillOrigin == 1 ? FillMethod::HorizontalRight : FillMethod::HorizontalLeft;
            break;
        case ImageFillMethod::Vertical:
            img.fillMethod = fillOrigin == 1 ? FillMethod::VerticalTop : FillMethod::VerticalBottom;
            break;
        case ImageFillMethod::Radial:
            img.fillMethod = FillMethod::Radial;
            break;
    }
    img.order = order;
    frame.images.push_back(img);
}

void Text::Describe(TypeBuilder<Text>& t) {
    t.Base<Graphic>()
        .Field("text", &Text::text)
        .Field("fontSize", &Text::fontSize)
        .Field("alignment", &Text::alignment)
        .Field("bestFit", &Text::bestFit)
        .Field("minFontSize", &Text::minFontSize)
        .Field("longestText", &Text::longestText);
}

float Text::FittedFontSize(std::string_view value, UiPoint box) const {
    if (!bestFit || value.empty()) return fontSize;
    TextExtent e = TextMetrics::Measure(value, fontSize);
    float scale = 1.0f;
    // Text 300 wide at size 40 in a box 150 wide gets scale 0.5, so size 20. The scale starts at 1
    // and can only shrink, and the tighter of width and height wins.
    if (e.width > box.x && e.width > 0) scale = std::min(scale, std::max(box.x, 0.0f) / e.width);
    if (e.height > box.y && e.height > 0) scale = std::min(scale, std::max(box.y, 0.0f) / e.height);
    // The floor is capped at fontSize, so a minimum of 30 cannot enlarge text of size 20. Text
    // held at the floor may still overflow its box.
    return std::max(fontSize * scale, std::min(minFontSize, fontSize));
}

void Text::Draw(RenderFrame& frame, const CanvasService::Node& node, std::uint32_t order) {
    UiText t;
    float rotation, scaleY;
    Place(node, t.rect, rotation, scaleY);
    t.text = text;
    // Fitted in canvas units, then converted to pixels: size 20 at scale 0.5 is drawn at 10.
    t.size = FittedFontSize(text, {node.rect.width, node.rect.height}) * scaleY;
    t.color = color;
    t.color.a *= node.alpha;
    int a = static_cast<int>(alignment);
    // Alignment values run in rows of three, horizontal within vertical: 5 gives horizontal 2 and
    // vertical 1. The enums must keep that order.
    t.align = static_cast<TextAlign>(a % 3);
    t.verticalAlign = static_cast<TextVerticalAlign>(a / 3);
    t.order = order;
    frame.texts.push_back(t);
}

}  // namespace eng
