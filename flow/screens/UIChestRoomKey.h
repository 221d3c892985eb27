#pragma once
// One key picture of the chest room: available, or spent (the available look fades away).

#include "platform/core/Component.h"
#include "platform/core/TypeBuilderFwd.h"

namespace eng {
class Image;
}

namespace Brantik {

class UIChestRoomKey : public eng::Component {
public:
    static void Describe(eng::TypeBuilder<UIChestRoomKey>& t);

    void EnableKey();
    // The spent look at once; the available one fades out over 0.2 s of game time.
    void DisableKey();

    eng::Image* disabledImg = nullptr;
    eng::Image* enabledImg = nullptr;
};

}  // namespace Brantik
