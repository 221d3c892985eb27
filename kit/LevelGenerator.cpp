/*
 * Turns the level number in the current save into a scene name and adds that scene to the world,
 * so the save must be read before LoadCurrentLevel runs.
 */
#include "kit/LevelGenerator.h"

#include <cstdint>

#include "kit/GameDataRepair.h"
#include "kit/SaveManager.h"
#include "platform/core/Object.h"
#include "platform/core/Random.h"
#include "platform/core/TypeRegistry.h"

namespace Brantik {

int LevelGenerator::SceneNumberForLevel(int level) const {
    if (level <= levelCount) return level;
    eng::Random::State saved = eng::Random::GetState();
    // Wide, then folded into the seed's 32 bits: a level near the top of the range must not overflow.
    eng::Random::Seed(static_cast<std::int32_t>(static_cast<std::uint32_t>(std::int64_t{level} + seed)));
    // The upper bound is exclusive, hence the added one, which saturates if levelCount is already
    // the largest int. With the default settings, level 5 seeds with 6 and draws scene 1 or 2, the
    // same one each time.
    int number = eng::Random::Range(minLevelToLoop, SaturatingAdd(levelCount, 1));
    eng::Random::SetState(saved);
    return number;
}

std::string LevelGenerator::GetLevelToGenerateName() const {
    return levelNamePrefix + std::to_string(SceneNumberForLevel(SaveManager::currentSave.level));
}

void LevelGenerator::LoadCurrentLevel() {
    GetWorld().LoadScene(GetLevelToGenerateName(), eng::LoadMode::Additive);
}

void LevelGenerator::Describe(eng::TypeBuilder<LevelGenerator>& t) {
    t.Field("levelNamePrefix", &LevelGenerator::levelNamePrefix)
        .Field("seed", &LevelGenerator::seed)
        .Field("minLevelToLoop", &LevelGenerator::minLevelToLoop)
        .Field("levelCount", &LevelGenerator::levelCount)
        .Method("LoadCurrentLevel", &LevelGenerator::LoadCurrentLevel);
}

}  // namespace Brantik
