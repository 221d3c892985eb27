#pragma once
// A hit answers at once, in real time whatever the slow motion: the character's body flashes, and
// the hit feedback plays (sparks, a punch of the camera, as authored). Lives on the character's
// object; the body's renderers are gathered on the first frame.
//
//   {"type": "Character_HitFeedback", "flashColor": [1, 1, 1, 1], "flashDuration": 0.15,
//    "mm_hit": "#mmHit"}

#include <vector>

#include "gameplay/characters/Character.h"
#include "platform/core/Math.h"

namespace eng {
class FeedbackPlayer;
class Renderer;
}  // namespace eng

namespace Tarvo {

class Character_HitFeedback : public CharacterComponent {
public:
    static void Describe(eng::TypeBuilder<Character_HitFeedback>& t);

    eng::Color flashColor{1, 1, 1, 1};  // its alpha: the strength at the hit
    float flashDuration = 0.15f;        // real seconds
    eng::FeedbackPlayer* mm_hit = nullptr;

    // Real seconds of flash left.
    float FlashLeft() const { return flashLeft; }

    void OnFirstFrame() override;
    void OnUpdate() override;
    void OnDestroy() override;

private:
    void Owner_OnHit();
    void SetFlash(float strength);

    std::vector<eng::Renderer*> renderers;
    float flashLeft = 0;
    bool subscribed = false;
};

}  // namespace Tarvo
