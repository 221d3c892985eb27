/*
 * Carries the character from the run onto the seat in one timed jump. StartBehaviour stores the
 * run's speed, switches the cameras and schedules Landing; until then OnPhysicsStep drives the
 * character and the chair and shifts both during the salto window. Landing snaps away what error
 * is left and hands the same speed to the ride. The gap is measured once on the first frame, so
 * the run-up has to keep it unchanged until the jump.
 */
#include "gameplay/player/Character_RunToChairTransition.h"

#include <algorithm>

#include "gameplay/characters/CharacterAnimParams.h"
#include "gameplay/characters/Character_Body.h"
#include "gameplay/player/Chair.h"
#include "gameplay/player/Character_ChairRiding.h"
#include "platform/anim/Animator.h"
#include "platform/core/EventStream.h"
#include "platform/core/Object.h"
#include "platform/core/TypeRegistry.h"
#include "platform/fx/AudioService.h"

namespace Tarvo {

void Character_RunToChairTransition::Describe(eng::TypeBuilder<Character_RunToChairTransition>& t) {
    t.Field("chair", &Character_RunToChairTransition::chair)
        .Field("vCamTapFast", &Character_RunToChairTransition::vCamTapFast)
        .Field("vCamChairRiding", &Character_RunToChairTransition::vCamChairRiding)
        .Field("chairRiding", &Character_RunToChairTransition::chairRiding)
        .Required()
        .Field("chairShooting", &Character_RunToChairTransition::chairShooting);
}

void Character_RunToChairTransition::OnFirstFrame() {
    // A chair at z = 1.5 with the character at z = 0 gives 1.5. Without a chair the gap stays
    // zero.
    if (chair) startChairDistanceToPlayer = chair->Position().z - _owner->Position().z;
}

void Character_RunToChairTransition::StartBehaviour(float charaSpeed) {
    _owner->CurrentAction = Character::CharacterAction::RunToChairTransition;
    if (eng::Animator* anim = _owner->AnimController())
        anim->SetTrigger(CharacterAnimParams::Name(CharacterAnimParams::TriggerParams::ToChairTransition));
    currentSpeed = charaSpeed;
    // The salto window is measured from the jump, so the clock restarts here.
    transitionElapsedTime = 0.0f;
    if (eng::EventStream::Enabled()) eng::EventStream::Emit("salto", {{"speed", charaSpeed}});
    eng::AudioService::Of(GetWorld()).PlayOneShot("salto", 0.8f, true);
    // Game time, like the clock summed in OnPhysicsStep, so slow motion stretches both alike and
    // the landing stays 0.2 s behind the end of the window.
    WaitToExecute([this] { Landing(); }, LANDING_DELAY, eng::Clock::Game);
    if (vCamTapFast) vCamTapFast->SetActive(false);
    if (vCamChairRiding) vCamChairRiding->SetActive(true);
}

void Character_RunToChairTransition::OnPhysicsStep() {
    if (_owner->CurrentAction != Character::CharacterAction::RunToChairTransition) return;
    float dt = eng::Time::DeltaTime();
    transitionElapsedTime += dt;
    eng::Vec3 v = eng::Vec3::Forward() * currentSpeed;
    _owner->SetVelocity(v);
    eng::Vec3 c = v;
    // With a speed of 10 and a gap of 1.5 the chair runs at 8.5 inside the window and at 10
    // outside it, so it drops back 1.5 units in total.
    if (transitionElapsedTime >= SALTO_START && transitionElapsedTime <= SALTO_DURATION) {
        // Over this one second the chair loses exactly the gap, so the character ends above the seat.
        c = v - eng::Vec3::Forward() * startChairDistanceToPlayer;
        // The sitting offset is turned half a circle about the vertical axis by negating x and z.
        // It is added at 3.5 times its length per second, so this is an approach and not the exact
        // seat position; Landing sets that.
        eng::Vec3 o = chairRiding->SittingPosOffset();
        eng::Vec3 turned{-o.x, o.y, -o.z};
        _owner->SetPosition(_owner->Position() + turned * 3.5f * std::min(1.0f, dt));
    }
    if (chair) chair->SetVelocity(c);
}

// Levels the speeds and takes the chair's rotation before placing the character on the seat point.
// The placement removes the drift left by whole physics steps, which rarely fill the window
// exactly.
void Character_RunToChairTransition::Landing() {
    eng::Vec3 v = eng::Vec3::Forward() * currentSpeed;
    _owner->SetVelocity(v);
    if (chair) {
        chair->SetVelocity(v);
        _owner->Body()->SetRotation(chair->Rotation());
    }
    _owner->SetPosition(chairRiding->SeatPoint());
    // One frame later, so a touch in the landing frame does not fire.
    WaitToExecute(
        [this] {
            if (chairShooting) chairShooting->StartBehaviour();
            if (_owner->AnimController())
                _owner->AnimController()->SetTrigger(
                    CharacterAnimParams::Name(CharacterAnimParams::TriggerParams::FlipChairRotation));
        },
        1.0f, eng::Clock::Frames);
    // The ride starts within the landing frame, ahead of the delayed shooting start above.
    chairRiding->StartBehaviour(currentSpeed);
}

}  // namespace Tarvo
