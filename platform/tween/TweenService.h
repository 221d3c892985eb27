#pragma once
// The world's tweens: one TweenSystem per world, advanced in SystemPhase::Tweens (after the delayed
// calls) with the frame's game and real deltas. When an object is torn down, every tween keyed by
// it is killed without completing, so a tween never writes into a dead object. Key tweens of a
// component's values by its object for the same protection; a tween whose functions capture a
// component on another object is linked to it (Tween::SetLink) and dies with it. Main thread only.

#include <cstddef>

#include "platform/core/World.h"
#include "platform/tween/TweenSystem.h"

namespace eng {

class Object;

class TweenService : public WorldService {
public:
    explicit TweenService(World& world, std::size_t capacity = TweenSystem::kDefaultCapacity);
    ~TweenService() override;

    static TweenService& Of(World& world) { return world.GetService<TweenService>(); }

    TweenSystem& System() { return system; }
    const TweenSystem& System() const { return system; }

private:
    void OnObjectDestroyed(Object& object);
    void OnComponentDestroyed(Component& component);

    World& world;
    TweenSystem system;
};

}  // namespace eng
