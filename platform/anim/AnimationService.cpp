/*
 * Gives a world its animation library and runs two passes over the live components: animators
 * first in the frame's animation phase, aim solvers later. The library comes from a matching
 * preload or is read in the constructor. Live lists drive the passes; separate lists of created
 * components, live or not, receive news of destroyed objects.
 */
#include "platform/anim/AnimationService.h"

#include <algorithm>
#include <optional>

#include "platform/anim/AimIK.h"
#include "platform/anim/Animator.h"
#include "platform/core/BackgroundLoad.h"
#include "platform/core/ContentLibrary.h"
#include "platform/core/Log.h"

namespace eng {

namespace {
// One slot for the whole process, shared by the worlds in it, so at most one preload is held at a
// time.
std::optional<BackgroundLoad<AnimLibrary>>& Preloaded() {
    static std::optional<BackgroundLoad<AnimLibrary>> preloaded;
    return preloaded;
}
}  // namespace

void AnimationService::Preload(const std::filesystem::path& folder) {
    // The path is normalized here and again in the constructor, so two spellings such as a/./b and
    // a/b match. The lambda copies the folder because it can run after the caller's path is gone.
    Preloaded().emplace(folder.lexically_normal(), [folder] {
        AnimLibrary library;
        library.LoadFolder(folder);
        return library;
    });
}

AnimationService::AnimationService(World& w) : world(w) {
    animators.items.reserve(64);
    aims.items.reserve(16);
    const ContentLibrary* content = world.Content();
    if (content) {
        folder = content->Root() / "animation";
        std::error_code ec;
        auto& preloaded = Preloaded();
        // With the error code overload a path that can't be queried counts as no folder instead of
        // throwing.
        if (!std::filesystem::is_directory(folder, ec)) {
            Log::Info("anim", "no animation folder at " + folder.string());
        } else if (preloaded && preloaded->Source() == folder.lexically_normal()) {
            library = preloaded->Take();
            // A preload serves one service; the next one on the same folder reads it again.
            preloaded.reset();
        } else {
            library.LoadFolder(folder);  // reports its own problems
        }
    }
    world.OnObjectDestroyed.Add(this, [this](Object& o) { ObjectDestroyed(o); });
    world.AddSystem(SystemPhase::Animation, this,
                    [this](float dt) { Run(animators, [dt](Animator* a) { a->Update(dt); }); });
    world.AddSystem(SystemPhase::LateSystems, this,
                    [this](float dt) { Run(aims, [dt](AimIK* a) { a->Solve(dt); }); });
}

AnimationService::~AnimationService() {
    // The registered callbacks capture this, so they must go before the members they use.
    world.RemoveSystems(this);
    world.OnObjectDestroyed.RemoveKey(this);
}

int AnimationService::AnimatorCount() const {
    return static_cast<int>(std::count_if(animators.items.begin(), animators.items.end(),
                                          [](const Animator* a) { return a != nullptr; }));
}

void AnimationService::Add(Animator* animator) {
    AddTo(animators, animator);
}
void AnimationService::Remove(Animator* animator) {
    RemoveFrom(animators, animator);
}
void AnimationService::Add(AimIK* aim) {
    AddTo(aims, aim);
}
void AnimationService::Remove(AimIK* aim) {
    RemoveFrom(aims, aim);
}

void AnimationService::Track(Animator* animator) {
    if (std::find(allAnimators.begin(), allAnimators.end(), animator) == allAnimators.end())
        allAnimators.push_back(animator);
}
void AnimationService::Untrack(Animator* animator) {
    std::erase(allAnimators, animator);
}
void AnimationService::Track(AimIK* aim) {
    if (std::find(allAims.begin(), allAims.end(), aim) == allAims.end()) allAims.push_back(aim);
}
void AnimationService::Untrack(AimIK* aim) {
    std::erase(allAims, aim);
}

void AnimationService::ObjectDestroyed(Object& object) {
    // Components of the torn-down tree have untracked themselves already (OnDestroy runs first).
    for (Animator* a : allAnimators) a->Forget(object);
    for (AimIK* a : allAims) a->Forget(object);
}

template <typename T>
void AnimationService::AddTo(LiveList<T>& list, T* item) {
    // A component disabled and enabled again during a pass finds a hole in its old place and is
    // appended, so it can run twice in that pass.
    if (std::find(list.items.begin(), list.items.end(), item) == list.items.end()) list.items.push_back(item);
}

template <typename T>
void AnimationService::RemoveFrom(LiveList<T>& list, T* item) {
    // Erasing at once would shift later items under the index in Run: dropping B from A, B, C
    // while i is 1 moves C to 1, and the step to 2 would miss it.
    auto it = std::find(list.items.begin(), list.items.end(), item);
    if (it == list.items.end()) return;
    // A behaviour may disable an animator while the pass runs: leave a hole, close it afterwards.
    if (list.iterating > 0) {
        *it = nullptr;
        list.holes = true;
    } else {
        list.items.erase(it);
    }
}

template <typename T, typename Fn>
void AnimationService::Run(LiveList<T>& list, Fn&& fn) {
    // A counter, not a flag, so that if passes over one list nest, only the outermost closes the
    // holes.
    ++list.iterating;
    // By index: items made live during the pass are appended and run in it too.
    for (std::size_t i = 0; i < list.items.size(); ++i)
        if (T* item = list.items[i]) fn(item);
    if (--list.iterating == 0 && list.holes) {
        std::erase(list.items, nullptr);
        list.holes = false;
    }
}

}  // namespace eng
