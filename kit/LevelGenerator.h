#pragma once
// Chooses and loads the level scene for the saved level number. Beyond the last authored level it
// loops over a range of them in an order that depends only on the level number.

#include <string>

#include "platform/core/Component.h"
#include "platform/core/TypeBuilderFwd.h"

namespace Brantik {

class LevelGenerator : public eng::Component {
public:
    // Loads GetLevelToGenerateName() additively.
    void LoadCurrentLevel();
    // levelNamePrefix + the level's scene number. Leaves the global random sequence as it was.
    std::string GetLevelToGenerateName() const;
    // The scene number for a level number.
    int SceneNumberForLevel(int level) const;

    static void Describe(eng::TypeBuilder<LevelGenerator>& t);

    std::string levelNamePrefix = "SCN_Level_";
    int seed = 1;
    int minLevelToLoop = 1;
    int levelCount = 2;
};

}  // namespace Brantik
