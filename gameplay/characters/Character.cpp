/*
 * Keeps a character's life, face and death, and passes movement on to the rigid body of its _body.
 * Hit lowers life and calls Die once none is left; Die tells the listeners, then starts the death
 * animation and feedback. Life and the animator are set on the first frame, so hits count properly
 * only after that. _body is a required setting and is used without a check, while faces, mm_die
 * and the animator may be null and are tested first.
 */
#include "gameplay/characters/Character.h"

#include "gameplay/characters/CharacterAnimParams.h"
#include "gameplay/characters/Character_Body.h"
#include "gameplay/characters/FacesAnimations.h"
#include "platform/anim/Animator.h"
#include "platform/core/Assert.h"
#include "platform/core/EventStream.h"
#include "platform/core/Object.h"
#include "platform/core/Random.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"
#include "platform/fx/FeedbackPlayer.h"
#include "platform/graphics/MeshRenderer.h"

namespace Tarvo {

// The list belongs to the current world, so listeners of one world do not hear deaths in another.
// The local struct gives it a type of its own to be stored under.
eng::CallbackList<Character*>& Character::OnDeath() {
    struct Deaths {
        eng::CallbackList<Character*> list;
    };
    return eng::World::Current().Local<Deaths>().list;
}

void Character::Describe(eng::TypeBuilder<Character>& t) {
    t.Field("_body", &Character::_body)
        .Required()
        .Field("_brain", &Character::_brain)
        .Required()
        .Field("faces", &Character::faces)
        .Field("_totalLife", &Character::_totalLife)
        .Field("mm_die", &Character::mm_die)
        .Method("Die", &Character::Die);
}

void CharacterComponent::OnCreate() {
    _owner = GetObject().GetComponentInParent<Character>();
    ENG_ASSERT(_owner, "a character's component sits on its character or below it");
}

void Character::OnFirstFrame() {
    _animator = nullptr;
    // Only the first child of the body's center is searched; without a child the animator stays
    // null and Die skips the animation.
    if (!_body->Center()->Children().empty())
        _animator = _body->Center()->Children().front()->GetComponentInChildren<eng::Animator>(true);
    life = _totalLife;
}

eng::Vec3 Character::Velocity() const {
    return _body->Rb->Velocity();
}
void Character::SetVelocity(eng::Vec3 v) {
    _body->Rb->SetVelocity(v);
}
eng::Vec3 Character::Position() const {
    return _body->Rb->Position();
}
void Character::SetPosition(eng::Vec3 p) {
    _body->Rb->SetPosition(p);
}

void Character::SetFace(eng::Material* material) {
    // A null material leaves the current face as it is.
    if (!material) return;
    _body->Model->CurrentFace()->SetSharedMaterial(material);
}

void Character::Hit(int damages) {
    if (faces) SetFace(faces->hurtFaceMaterial);
    // Life is not held at zero: from 3, two hits of 2 leave 1 and then -1, and the second one
    // calls Die.
    life -= static_cast<float>(damages);
    if (eng::EventStream::Enabled())
        eng::EventStream::Emit("hit", {{"who", GetObject().Name()}, {"damage", damages}, {"life", life}});
    OnHit.Invoke();
    if (life <= 0.0f) Die();
}

void Character::Die() {
    // Once IsDead is set, further hits still lower life, but death is not announced or played
    // again.
    if (IsDead) return;
    OnDeath().Invoke(this);
    OnDeathInstance.Invoke();
    IsDead = true;
    if (eng::EventStream::Enabled()) eng::EventStream::Emit("death", {{"who", GetObject().Name()}});
    if (_animator) {
        _animator->SetTrigger(CharacterAnimParams::Name(CharacterAnimParams::TriggerParams::Death));
        _animator->SetBool(CharacterAnimParams::Name(CharacterAnimParams::BoolParams::FireAimIdle), false);
        _animator->SetBool(CharacterAnimParams::Name(CharacterAnimParams::BoolParams::FireIdle), false);
    }
    if (mm_die) mm_die->Play();
}

void Character::SetRandomFightingFace() {
    if (!faces || faces->fightingFaceMaterials.empty()) return;
    auto& list = faces->fightingFaceMaterials;
    // The upper bound is exclusive: three materials give index 0, 1 or 2. An empty list has no
    // valid index, hence the return above.
    SetFace(list[static_cast<size_t>(eng::Random::Range(0, static_cast<int>(list.size())))]);
}

void Character::SetRandomVictoryFace() {
    if (!faces || faces->victoryFaceMaterials.empty()) return;
    auto& list = faces->victoryFaceMaterials;
    SetFace(list[static_cast<size_t>(eng::Random::Range(0, static_cast<int>(list.size())))]);
}

void Character::OnLevelStart() {
    // The base class handles the level start before the listeners of OnFirstBehaviourStart run.
    GameBehaviour::OnLevelStart();
    OnFirstBehaviourStart.Invoke();
}

void Character::OnLevelEnd() {
    GameBehaviour::OnLevelEnd();
}

void Character::OnDestroy() {
    OnCharacterDestroyed();
}

void Character::OnCharacterDestroyed() {
    _body->Rb->Sleep();
}

}  // namespace Tarvo
