/*
 * Loads the second scene of the content's list, gathers the texts of each screen in its object
 * tree, and checks them at several window sizes. The tree is walked once; for each size the global
 * screen size is set and the boxes are read again. A text is measured at its fitted font size,
 * placed by its alignment, then tested against its box, its canvas and the other texts of its
 * panel. The panels hold plain pointers into the world, so the world has to outlive them.
 */
#include "app/LayoutReport.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "flow/screens/Screen_HUD.h"
#include "flow/screens/TapFastSequenceUI.h"
#include "kit/ui/Screen.h"
#include "platform/canvas/Canvas.h"
#include "platform/canvas/Graphic.h"
#include "platform/canvas/TextMetrics.h"
#include "platform/core/ContentLibrary.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"

namespace Tarvo {

namespace {

constexpr LayoutSize kSizes[] = {{540, 960}, {1080, 1920}, {720, 1600}, {1024, 768}};
// Canvas units of slack before a text counts as outside or overlapping: rounding, not layout.
constexpr float kSlack = 1.0f;

struct Element {
    eng::Text* text;
    std::string name;  // path below the screen's panel
    bool shownAtRest;  // every object between it and the panel is active as authored
};

struct Panel {
    std::string name;
    std::vector<Element> elements;
};

// Walks depth first and keeps hidden texts too, since they may show later in play. One inactive
// object on the way marks everything below it as not shown at rest. A text on the panel's own
// object gets an empty path.
void Collect(eng::Object& object, const std::string& path, bool shown, Panel& panel) {
    for (eng::Component* c : object.Components())
        if (auto* text = dynamic_cast<eng::Text*>(c)) panel.elements.push_back({text, path, shown});
    for (eng::Object* child : object.Children())
        Collect(*child, path.empty() ? child->Name() : path + "/" + child->Name(),
                shown && child->ActiveSelf(), panel);
}

// The search goes on below a screen it has found, so a screen nested in another becomes a panel of
// its own while its texts also count in the outer one.
void FindPanels(eng::Object& object, std::vector<Panel>& panels) {
    for (eng::Component* c : object.Components()) {
        if (dynamic_cast<Brantik::Screen*>(c)) {
            Panel panel{object.Name(), {}};
            // The panel itself is passed as shown whatever its own active flag says, so a screen
            // that starts closed is judged as if it were open.
            Collect(object, "", true, panel);
            // The run-up prompt sits beside the in-game display and shows with it.
            if (auto* hud = dynamic_cast<Brantik::Screen_HUD*>(c);
                hud && Brantik::TapFastSequenceUI::Instance())
                if (eng::Object* prompt = Brantik::TapFastSequenceUI::Instance()->tapFastContainer)
                    Collect(*prompt, prompt->Name(), true, panel);
            panels.push_back(std::move(panel));
            break;
        }
    }
    for (eng::Object* child : object.Children()) FindPanels(*child, panels);
}

// Points into a panel's element list, which must not change while this is in use. `box` is the
// room the layout gives; `ink` is the part the measured text takes up.
struct Placed {
    const Element* element;
    eng::UiRect box, ink;
};

bool Inside(const eng::UiRect& inner, const eng::UiRect& outer) {
    return inner.x >= outer.x - kSlack && inner.y >= outer.y - kSlack &&
           inner.x + inner.width <= outer.x + outer.width + kSlack &&
           inner.y + inner.height <= outer.y + outer.height + kSlack;
}

// Rectangles that lie apart give a negative width or height. Both must exceed the slack: spans of
// 0 to 10 and 9 to 20 share just 1 unit, which does not count.
bool Overlap(const eng::UiRect& a, const eng::UiRect& b) {
    float w = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
    float h = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
    return w > kSlack && h > kSlack;
}

std::string Size(float w, float h) {
    return std::to_string(static_cast<int>(std::lround(w))) + "x" +
           std::to_string(static_cast<int>(std::lround(h)));
}

}  // namespace

int RunLayoutReport(const std::string& contentFolder, std::ostream& out) {
    eng::ContentLibrary content(contentFolder);
    std::string error;
    // The scene at index 1 is read below, so the list needs two entries. A list that loads but is
    // too short leaves `error` empty, hence the separate message.
    if (!content.LoadIndex(error) || content.SceneList().size() < 2) {
        out << "layout: cannot read the scene list of " << contentFolder << ": "
            << (error.empty() ? "no user-interface scene" : error) << '\n';
        return 1;
    }
    auto world = std::make_unique<eng::World>();
    world->SetContent(&content);
    eng::Scene* scene = content.LoadScene(*world, content.SceneNameAt(1));
    if (!scene) {
        out << "layout: the user-interface scene \"" << content.SceneNameAt(1) << "\" does not load\n";
        return 1;
    }
    std::vector<Panel> panels;
    for (eng::Object* root : scene->Roots()) FindPanels(*root, panels);

    int problems = 0;
    // Counts once per size, so a text that is too long at all four sizes adds four problems.
    auto report = [&](const Panel& panel, const Element& e, const LayoutSize& size, const std::string& what) {
        out << "layout: " << panel.name << " / " << e.name << " at " << size.width << "x" << size.height
            << ": " << what << '\n';
        ++problems;
    };
    for (const LayoutSize& size : kSizes) {
        // Has to come before the boxes are read below, as they are laid out for the current screen
        // size.
        eng::Screen::SetSize(eng::Screen::GameWidthFor(size.width, size.height), size.height);
        for (const Panel& panel : panels) {
            std::vector<Placed> placed;
            for (const Element& e : panel.elements) {
                const std::string& shown = e.text->longestText.empty() ? e.text->text : e.text->longestText;
                eng::CanvasService::Node node;
                // A text with nothing to show, or without a canvas node, is left out of the
                // overlap test as well.
                if (shown.empty() || !eng::CanvasService::NodeOf(e.text->GetObject(), node)) continue;
                const eng::UiRect& box = node.rect;
                float fontSize = e.text->FittedFontSize(shown, {box.width, box.height});
                eng::TextExtent extent = eng::TextMetrics::Measure(shown, fontSize);
                // The alignment's values run row by row from the top left: the remainder by 3
                // picks the column, the quotient the row, and y grows upwards. Value 5 is right
                // and middle, so a text 50 wide in a box at x 100, 200 wide, starts at x 250.
                // Reordering the enum would break this.
                int a = static_cast<int>(e.text->alignment);
                float x = a % 3 == 0   ? box.x
                          : a % 3 == 2 ? box.x + box.width - extent.width
                                       : box.x + (box.width - extent.width) * 0.5f;
                float y = a / 3 == 0   ? box.y + box.height - extent.height
                          : a / 3 == 2 ? box.y
                                       : box.y + (box.height - extent.height) * 0.5f;
                eng::UiRect ink{x, y, extent.width, extent.height};
                placed.push_back({&e, box, ink});
                if (!Inside(ink, box))
                    report(panel, e, size,
                           "\"" + shown + "\" needs " + Size(extent.width, extent.height) + " in a box of " +
                               Size(box.width, box.height));
                // Climbs from the text's own object to the nearest one with a canvas. If there is
                // none, the screen test is skipped.
                eng::Object* canvasObject = &e.text->GetObject();
                while (canvasObject && !canvasObject->GetComponent<eng::Canvas>())
                    canvasObject = canvasObject->Parent();
                eng::UiRect screen =
                    canvasObject ? canvasObject->GetComponent<eng::Canvas>()->Rect() : eng::UiRect{};
                if (canvasObject && !Inside(ink, screen))
                    report(panel, e, size, "\"" + shown + "\" leaves the screen");
            }
            // Alternatives that are hidden as authored (the kill labels) never show together.
            for (size_t i = 0; i < placed.size(); ++i)
                for (size_t j = i + 1; j < placed.size(); ++j) {
                    const Placed &p = placed[i], &q = placed[j];
                    // One text shown at rest is enough to test the pair, because a hidden one may
                    // appear on top of it.
                    if (!p.element->shownAtRest && !q.element->shownAtRest) continue;
                    if (Overlap(p.ink, q.ink)) report(panel, *p.element, size, "overlaps " + q.element->name);
                }
        }
    }
    return problems;
}

}  // namespace Tarvo
