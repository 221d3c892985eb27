#pragma once
// The view shown before the level starts: its camera is live from the game scene's start until the
// level starts.

#include <string>

#include "kit/Sequence.h"

namespace eng {
class Object;
}

namespace Tarvo {

class TauntSequence : public Brantik::Sequence {
public:
    static TauntSequence* Instance() { return instance; }

    void StartSequence() override;
    void StopSequence() override;
    void OnCreate() override { instance = this; }
    // The level may come up after the sequence started: the camera is taken when it appears.
    void OnUpdate() override;
    void OnDestroy() override;

    static void Describe(eng::TypeBuilder<TauntSequence>& t);

    eng::Object* vCamTaunt = nullptr;
    // The camera lives in the level: looked up by this well-known name when not set.
    std::string vCamTauntName;

private:
    static inline TauntSequence* instance = nullptr;
};

}  // namespace Tarvo
