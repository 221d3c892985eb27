#pragma once
// Runs when the main scene is created: reads the save, then loads the user-interface scene (position 1
// of the scene list) and the level scene additively.

#include "platform/core/Component.h"
#include "platform/core/TypeBuilderFwd.h"

namespace Brantik {
class LevelGenerator;
}

namespace Quillane {

class Loader : public eng::Component {
public:
    void OnCreate() override;

    static void Describe(eng::TypeBuilder<Loader>& t);

    Brantik::LevelGenerator* levelGenerator = nullptr;
    bool show_UI = true;
};

}  // namespace Quillane
