/*
 * Checks authored content for mistakes in pools, level scenes and clip lists, and reports each
 * with the component and the path of the field at fault. The three rules are independent of one
 * another: each walks the components of its kind, compares them with limits, the scene list or the
 * sound recipes, and carries on after a failure so that one run can report many. Nothing is
 * corrected here, and the rules take part only once AddKitContentRules has registered them.
 */
#include "kit/KitContentRules.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "kit/GameManager.h"
#include "kit/LevelGenerator.h"
#include "kit/Loader.h"
#include "kit/Pool.h"
#include "kit/Sounds.h"
#include "platform/audio/AudioClipLibrary.h"
#include "platform/core/ContentCheck.h"
#include "platform/core/ContentLibrary.h"

namespace Brantik {
namespace {

bool Listed(const eng::ContentLibrary& library, const std::string& scene) {
    const auto& list = library.SceneList();
    return std::find(list.begin(), list.end(), scene) != list.end();
}

void CheckPools(eng::ContentCheck& check) {
    for (PoolManager* manager : check.All<PoolManager>()) {
        // The set belongs to one manager, so the same tag in two managers is not reported as a
        // duplicate.
        std::set<std::string> tags;
        for (size_t i = 0; i < manager->pools.size(); ++i) {
            const Pool& pool = manager->pools[i];
            const std::string at = "/pools/" + std::to_string(i);
            // An untagged pool never enters the set, so two of them give two missing-tag reports
            // and no duplicate report. Otherwise insert's second member is false when an earlier
            // pool already took the tag, and the report lands on the later pool.
            if (pool.tag.empty())
                check.Fail(*manager, at + "/tag", "the pool has no tag, so nothing can ask for it");
            else if (!tags.insert(pool.tag).second)
                check.Fail(*manager, at + "/tag", "a second pool tagged \"" + pool.tag + "\"");
            // A named template that is missing was reported where it was read.
            if (pool.pooledTemplate.name.empty())
                check.Fail(*manager, at + "/pooledTemplate", "the pool has no template to copy");
            // Both ends are allowed: sizes from 1 to Pool::kMaxSize pass.
            if (pool.size < 1)
                check.Fail(
                    *manager, at + "/size",
                    "the pool size is " + std::to_string(pool.size) + "; a pool holds at least 1 copy");
            else if (pool.size > Pool::kMaxSize)
                check.Fail(*manager, at + "/size",
                           "the pool size " + std::to_string(pool.size) + " is beyond the largest pool, " +
                               std::to_string(Pool::kMaxSize) + " copies");
        }
    }
}

void CheckLevelScenes(eng::ContentCheck& check) {
    const eng::ContentLibrary& library = check.Library();
    for (LevelGenerator* generator : check.All<LevelGenerator>()) {
        if (generator->levelCount < 1) {
            check.Fail(*generator, "/levelCount",
                       "levelCount is " + std::to_string(generator->levelCount) +
                           "; the game needs at least 1 level");
            // With no levels there are no scene names to look for, and the loop check below would
            // have an empty range to compare with.
            continue;
        }
        // Every level from 1 to levelCount is played or looped over. Past the scene list's length
        // one must be missing, so the walk stops there.
        const int walk = std::min<long long>(generator->levelCount,
                                             static_cast<long long>(library.SceneList().size()) + 1);
        // Names are numbered from 1 and each is different, so 12 listed scenes cannot cover 13
        // levels: a levelCount of 1000000 is settled in at most 13 steps. The limit never exceeds
        // levelCount, so it fits an int.
        for (int level = 1; level <= walk; ++level) {
            const std::string scene = generator->levelNamePrefix + std::to_string(level);
            if (Listed(library, scene)) continue;
            check.Fail(*generator, "/levelCount",
                       "levelCount " + std::to_string(generator->levelCount) + " names the level scene \"" +
                           scene + "\", which scenes.json does not list");
            // Only the first missing level is reported for a generator; one wrong levelCount would
            // otherwise repeat the message for each level after it.
            break;
        }
        // The level to loop back to must itself be authored: with a levelCount of 10, both 1 and
        // 10 pass while 0 and 11 fail.
        if (generator->minLevelToLoop < 1 || generator->minLevelToLoop > generator->levelCount)
            check.Fail(*generator, "/minLevelToLoop",
                       "minLevelToLoop " + std::to_string(generator->minLevelToLoop) +
                           " is outside the authored levels 1 to " + std::to_string(generator->levelCount));
    }
    for (Quillane::Loader* loader : check.All<Quillane::Loader>()) {
        if (!loader->levelGenerator)
            check.Fail(*loader, "/levelGenerator", "the Loader has no level generator");
        // Only the number of scenes is tested, not which scene is second; a Loader that does not
        // show the interface can do with a single scene.
        if (loader->show_UI && library.SceneList().size() < 2)
            check.Fail(*loader, "/show_UI",
                       "the user interface is the second scene of scenes.json, which lists " +
                           std::to_string(library.SceneList().size()));
    }
    for (GameManager* manager : check.All<GameManager>())
        if (!Listed(library, manager->gameScene))
            check.Fail(
                *manager, "/gameScene",
                "the main scene \"" + manager->gameScene + "\" (reloaded to restart) is not in scenes.json");
}

void CheckClipLists(eng::ContentCheck& check) {
    // The recipe names are read once and shared by every list checked below.
    const std::vector<std::string> recipes =
        eng::AudioClipLibrary::RecipeNames(check.Library().Root() / "sounds");
    for (Tarvo::AudioClipList* list : check.All<Tarvo::AudioClipList>()) {
        if (list->audioClips.empty()) check.Fail(*list, "/audioClips", "the list has no clip to play");
        for (size_t i = 0; i < list->audioClips.size(); ++i) {
            const std::string& clip = list->audioClips[i];
            // A binary search needs sorted input, so RecipeNames has to return its names in
            // ascending order; otherwise clips that do have a recipe could be reported as missing.
            if (std::binary_search(recipes.begin(), recipes.end(), clip)) continue;
            check.Fail(*list, "/audioClips/" + std::to_string(i),
                       "no sound recipe makes the clip \"" + clip + "\" (no sounds/" + clip + ".json)");
        }
    }
}

}  // namespace

// This only registers the rules, so it must be called before a check that is meant to include
// them.
void AddKitContentRules() {
    eng::ContentCheck::AddRule(&CheckPools);
    eng::ContentCheck::AddRule(&CheckLevelScenes);
    eng::ContentCheck::AddRule(&CheckClipLists);
}
}  // namespace Brantik
