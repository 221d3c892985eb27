#pragma once
// The world's animation: the animation content (skeletons, clips, controllers) loaded once from the
// content folder's animation/ and shared by every Animator of the world, and the per-frame passes.
//
//   SystemPhase::Animation    every live Animator advances by the game delta and writes its pose to
//                             its bone objects, in the order they became live;
//   SystemPhase::LateSystems  every live AimIK turns its chain toward its target over that pose
//                             (after the frame's tweens and after-update hooks have placed targets).
//
// Animators and aim solvers add and remove themselves as they become live and stop being so; a
// pass allocates nothing. Bone and target objects torn down before their component are forgotten
// (World::OnObjectDestroyed), so a swapped weapon never leaves a dangling bone. Main thread only.

#include <filesystem>
#include <vector>

#include "platform/anim/AnimContent.h"
#include "platform/core/World.h"

namespace eng {

class Animator;
class AimIK;

class AnimationService : public WorldService {
public:
    explicit AnimationService(World& world);
    ~AnimationService() override;

    static AnimationService& Of(World& world) { return world.GetService<AnimationService>(); }

    // Starts reading the animation folder `folder` on a thread of its own, for the next service made
    // on it: a game starts this before its first scene, whose objects take longer to build. Its
    // problems are logged when that service takes it, as a load of its own would have.
    static void Preload(const std::filesystem::path& folder);

    // Loaded from <content>/animation when the service is made (the world's content, else the current
    // library); problems were logged as warnings. Code may add definitions before the first Animator
    // of the world is used.
    AnimLibrary& Library() { return library; }
    // Empty when no content folder was known.
    const std::filesystem::path& Folder() const { return folder; }

    // Live components, in the order they became live (null entries are removed after each pass).
    int AnimatorCount() const;
    void Add(Animator* animator);
    void Remove(Animator* animator);
    void Add(AimIK* aim);
    void Remove(AimIK* aim);
    // Every created component, live or not, to be told about torn-down objects.
    void Track(Animator* animator);
    void Untrack(Animator* animator);
    void Track(AimIK* aim);
    void Untrack(AimIK* aim);

private:
    template <typename T>
    struct LiveList {
        std::vector<T*> items;
        int iterating = 0;
        bool holes = false;
    };
    template <typename T>
    static void AddTo(LiveList<T>& list, T* item);
    template <typename T>
    static void RemoveFrom(LiveList<T>& list, T* item);
    template <typename T, typename Fn>
    static void Run(LiveList<T>& list, Fn&& fn);

    void ObjectDestroyed(Object& object);

    World& world;
    AnimLibrary library;
    std::filesystem::path folder;
    LiveList<Animator> animators;
    LiveList<AimIK> aims;
    std::vector<Animator*> allAnimators;
    std::vector<AimIK*> allAims;
};

}  // namespace eng
