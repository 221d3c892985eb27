#pragma once
// The kit's level manager: how gameplay reports that the level is won or lost.

#include "platform/core/Component.h"
#include "platform/core/TypeBuilderFwd.h"

namespace Brantik {

class LevelManager : public eng::Component {
public:
    // The game manager's completion, then a Success pulse.
    virtual void NotifyLevelComplete();
    // The game manager's failure (without a message), then a Failure pulse.
    virtual void NotifyLevelFailed();

    static void Describe(eng::TypeBuilder<LevelManager>& t);
};

}  // namespace Brantik
