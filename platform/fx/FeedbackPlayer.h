#pragma once
// A named bundle of effects (content type "FeedbackPlayer"): time-scale ramps, camera shakes, particle
// and sound plays, haptic pulses and object activations, each after its own delay. Play() starts the
// bundle over, Stop() leaves every pending effect where it is (a time scale mid-ramp stays as it is
// now). The player runs on the real clock, so slow motion of its own making does not stretch it.
// Playing allocates nothing. Deactivating the player stops it.
//
//   {"type": "FeedbackPlayer", "id": "mmKill", "feedbackName": "Kill",
//    "effects": [{"kind": "TimeScale", "timeScale": 0.2, "hold": 0.5}, {"kind": "Haptic"}]}
//
// Effects are described in FeedbackEffect.h. An effect whose object is destroyed does nothing.

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/TypeBuilderFwd.h"
#include "platform/fx/FeedbackEffect.h"

namespace eng {

class CameraShake;

class FeedbackPlayer : public Component {
public:
    std::string feedbackName;
    std::vector<FeedbackEffect> effects;

    static void Describe(TypeBuilder<FeedbackPlayer>& t);

    // Starts from the beginning, also when already playing; effects with no delay act at once.
    // Needs the player active and enabled.
    void Play();
    void Stop();
    // From Play until the last effect is over or Stop.
    bool IsPlaying() const { return playing; }
    // Whether any of its effects sets the time scale.
    bool ChangesTimeScale() const;
    // Real seconds since Play.
    float Elapsed() const { return elapsed; }
    // Real seconds from Play to the end of the last effect.
    float TotalDuration() const;

    void OnCreate() override;
    void OnUpdate() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    struct EffectState {
        bool done = false;
        bool started = false;
        float fromScale = 1;
    };

    void Prepare();
    void Advance(float realDelta);
    void Fire(const FeedbackEffect& effect);
    void ForgetObject(Object& object);

    // Beside `effects`, sized once when created.
    std::vector<EffectState> states;
    CameraShake* shake = nullptr;
    float elapsed = 0;
    long playFrame = -1;
    long plays = 0;
    bool playing = false;
    bool subscribed = false;
};

}  // namespace eng
