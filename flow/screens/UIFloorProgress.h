#pragma once
// The run-up's floor progress bar, in the in-game display's score place: the track from where the
// player starts to the end line, a tick at the start line and at each enemy group, a flag at the
// end, and a marker that follows the player. Shown while the player runs up; once past the start
// line it fades away and the score fades in where it was.

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/TemplateRef.h"
#include "platform/core/TypeBuilderFwd.h"

namespace eng {
class CanvasGroup;
class Image;
class RectTransform;
}  // namespace eng

namespace Brantik {
class Screen_HUD;
}

namespace Tarvo {

class UIFloorProgress : public eng::Component {
public:
    static void Describe(eng::TypeBuilder<UIFloorProgress>& t);

    eng::CanvasGroup* group = nullptr;  // the bar as a whole, faded out past the start line
    eng::RectTransform* track = nullptr;
    eng::Image* fill = nullptr;            // filled up to the player
    eng::RectTransform* marker = nullptr;  // the player
    eng::RectTransform* startTick = nullptr;
    eng::RectTransform* endTick = nullptr;
    eng::TemplateRef groupTick;           // a tick copied under `ticks` for each enemy group
    eng::RectTransform* ticks = nullptr;  // spans the track, drawn under the marker
    Brantik::Screen_HUD* hud = nullptr;   // whose score takes the place back
    float fadeDuration = 0.3f;            // game seconds

    // 0 at the run-up's start, 1 at the end line, for a floor position along z.
    float ProgressAt(float z) const;
    bool Laid() const { return laid; }
    // Finds the level's groups and makes their ticks: done while the level loads (the bar is first
    // shown in the middle of a play), else at the first lay-out.
    void Prepare();
    const std::vector<float>& GroupProgress() const { return groupProgress; }

    void OnEnable() override;
    void OnUpdate() override;

private:
    bool Lay();
    void PlaceAt(eng::RectTransform* tick, float progress);

    bool laid = false;
    bool prepared = false;
    bool passedStart = false;
    std::vector<float> groupZ;                    // each group's entry along the floor
    std::vector<eng::RectTransform*> groupTicks;  // one a group, placed by Lay
    float fromZ = 0, startZ = 0, endZ = 1;
    std::vector<float> groupProgress;
};

}  // namespace Tarvo
