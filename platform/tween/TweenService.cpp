/*
 * Hooks one tween system into its world: the constructor registers the frame update and two
 * destruction handlers, and the destructor takes all of them back, since each is bound to this
 * object's address. A dying object kills tweens by target key, a dying component kills them by
 * link.
 */
#include "platform/tween/TweenService.h"

#include "platform/core/Object.h"

namespace eng {

TweenService::TweenService(World& w, std::size_t capacity) : world(w), system(capacity) {
    // The callback is handed only the scaled delta, so the real one is read from the world's time
    // data on each run.
    world.AddSystem(SystemPhase::Tweens, this,
                    [this](float scaled) { system.Update(scaled, world.TimeData().unscaledDeltaTime); });
    world.OnObjectDestroyed.Add(this, &TweenService::OnObjectDestroyed);
    world.OnComponentDestroyed.Add(this, &TweenService::OnComponentDestroyed);
}

TweenService::~TweenService() {
    world.OnObjectDestroyed.Remove(this, &TweenService::OnObjectDestroyed);
    world.OnComponentDestroyed.Remove(this, &TweenService::OnComponentDestroyed);
    world.RemoveSystems(this);
}

void TweenService::OnObjectDestroyed(Object& object) {
    system.KillTarget(&object);
}

}  // namespace eng

namespace eng {

void TweenService::OnComponentDestroyed(Component& component) {
    system.KillLinked(&component);
}

}  // namespace eng
