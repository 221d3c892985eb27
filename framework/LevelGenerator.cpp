/*
 * Picks the scene for the saved level and loads it beside the scenes already open.
 */
#include "framework/LevelGenerator.h"

#include "framework/SaveManager.h"
#include "platform/core/Object.h"
#include "platform/core/Random.h"

namespace Brantik {

ENG_REGISTER_COMPONENT(LevelGenerator, "LevelGenerator");

int LevelGenerator::SceneNumberForLevel(int level) const {
    if (level <= levelCount) return level;
    // Levels past levelCount reuse earlier scenes. Seeding from the level repeats the same pick
    // for the same level, and restoring the state leaves other random draws undisturbed.
    eng::Random::State saved = eng::Random::GetState();
    eng::Random::Seed(level + seed);
    int number = eng::Random::Range(minLevelToLoop, levelCount + 1);
    eng::Random::SetState(saved);
    return number;
}

std::string LevelGenerator::GetLevelToGenerateName() const {
    return levelNamePrefix + std::to_string(SceneNumberForLevel(SaveManager::currentSave.level));
}

void LevelGenerator::LoadCurrentLevel() {
    GetWorld().LoadScene(GetLevelToGenerateName(), eng::LoadMode::Additive);
}

}  // namespace Brantik
