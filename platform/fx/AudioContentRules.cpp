/*
 * Reports each audio source whose non-empty clip name matches no recipe name in the library's
 * sounds folder; the names are read once, then searched for every source.
 */
#include "platform/fx/AudioContentRules.h"

#include <algorithm>

#include "platform/audio/AudioClipLibrary.h"
#include "platform/core/ContentCheck.h"
#include "platform/core/ContentLibrary.h"
#include "platform/fx/AudioSourceComponent.h"

namespace eng {

void CheckSourceClips(ContentCheck& check) {
    const std::vector<std::string> recipes = AudioClipLibrary::RecipeNames(check.Library().Root() / "sounds");
    for (AudioSourceComponent* source : check.All<AudioSourceComponent>()) {
        // An empty clip passes, since a source may have none. The binary search relies on
        // RecipeNames returning sorted names.
        if (source->clip.empty() || std::binary_search(recipes.begin(), recipes.end(), source->clip))
            continue;
        check.Fail(
            *source, "/clip",
            "no sound recipe makes the clip \"" + source->clip + "\" (no sounds/" + source->clip + ".json)");
    }
}
}  // namespace eng
