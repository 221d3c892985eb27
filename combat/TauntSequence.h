#pragma once
// The view shown before the level starts: its camera is live from the game scene's start until the
// level starts.

#include "framework/Sequence.h"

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
    void OnDestroy() override;

    static void Describe(eng::TypeBuilder<TauntSequence>& t) {
        t.Base<Brantik::Sequence>().Field("vCamTaunt", &TauntSequence::vCamTaunt);
    }

    eng::Object* vCamTaunt = nullptr;

private:
    static inline TauntSequence* instance = nullptr;
};

}  // namespace Tarvo
