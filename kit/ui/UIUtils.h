#pragma once
// Display helpers shared by the screens: pops (activate, scale from zero with an out-back overshoot,
// fade in), bumps (a scale punch, optionally endless) and a text that counts up to a value.
// Tweens are keyed by the element's object, so they end with it.
// Each display helper and bump is handed the element it works on (a debug build asserts it).

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/InplaceFunction.h"

namespace eng {
class Text;
class Image;
class CanvasGroup;
}  // namespace eng

namespace Brantik {

class UIButton;

class UIUtils {
public:
    using Callback = eng::InplaceFunction<void()>;

    // 0.3 s pop and fade, real time.
    static void DisplayText(eng::Text* text, float overShoot);
    // 0.25 s pop and fade, real time; `callback` when the fade ends.
    static void DisplayText(eng::Text* text, Callback callback, float overShoot);
    // 0.25 s pop (overshoot 2) and fade of the button's image, game time.
    static void DisplayButton(UIButton* button, Callback callback = nullptr);
    // 0.25 s pop and fade, game time.
    static void DisplayImage(eng::Image* img, float overShoot);
    static void DisplayCanvasGroup(eng::CanvasGroup* group, float overShoot);

    // Rewinds every tween of the text's object, then punches its scale by `punchAmplitude` over
    // `punchFrenquency` seconds, `loopsCount` times (-1: forever), one move out and back, real time.
    static void BumpText(eng::Text* text, float punchAmplitude, float punchFrenquency, int loopsCount);
    // The same on an image with a springy punch (vibrato 10, elasticity 1), game time.
    static void BumpImage(eng::Image* img, float punchAmplitude, float punchFrenquency, int loopCount);

    // A text counting from one value to another over `duration` seconds of game time while it pulses.
    // The caller keeps it alive (a member) and runs it on one of its components with Start.
    class CountUp {
    public:
        CountUp() = default;
        CountUp(eng::Text* text, float duration, int endValue, int startValue, float bumpAmplitude,
                float bumpFrequency, Callback callback, float startDelay, std::string textPrefix);

        // Runs the count on `owner`'s game clock (dropped when `owner` is deactivated).
        eng::DelayedCallHandle Start(eng::Component& owner);
        // One frame of `dt` game seconds; false once the count has ended.
        bool Step(float dt);

    private:
        void Write(float progress);

        // The count runs for seconds; its text may go meanwhile (a screen's element).
        eng::Handle<eng::Text> text;
        float duration = 0, bumpAmplitude = 1, bumpFrequency = 0.1f, startDelay = 0;
        int endValue = 0, startValue = 0;
        Callback callback;
        std::string prefix;
        float waited = 0, elapsed = 0;
        float lastTick = -1;
        long long lastShown = 0;
        bool counting = false;
    };
    static CountUp ChangeTextValueOverTimeWithBump(eng::Text* text, float duration, int endValue,
                                                   int startValue, float bumpAmplitude, float bumpFrequency,
                                                   Callback callback, float startDelay,
                                                   std::string textPrefix);
};

}  // namespace Brantik
