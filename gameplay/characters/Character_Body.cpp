/*
 * Gives a character its physical presence: the body caches its rigid body and collider on
 * creation, its model on the first frame, and probes for ground on each physics step. Other code
 * reads the cached pointers and IsGrounded directly, so neither is valid before its step has run.
 * At death the body either moves to a corpse layer or is frozen in place. The model links the
 * weapon in the hand back to the owning character.
 */
#include "gameplay/characters/Character_Body.h"

#include <bit>

#include "gameplay/combat/Weapon.h"
#include "platform/core/Assert.h"
#include "platform/core/Object.h"
#include "platform/core/TypeRegistry.h"
#include "platform/graphics/MeshRenderer.h"

namespace Tarvo {

void Character_Body::Describe(eng::TypeBuilder<Character_Body>& t) {
    t.Field("_center", &Character_Body::_center)
        .Required()
        .Field("groundCheckDistance", &Character_Body::groundCheckDistance)
        .Field("groundCheckMultipleCheck", &Character_Body::groundCheckMultipleCheck)
        .Field("groundCheckSidePermission", &Character_Body::groundCheckSidePermission)
        .Field("_groundMask", &Character_Body::_groundMask)
        .Field("_corpseLayer", &Character_Body::_corpseLayer);
}

void Character_Body::OnCreate() {
    CharacterComponent::OnCreate();
    Rb = GetObject().GetComponent<eng::RigidBody>();
    MainCollider = GetObject().GetComponent<eng::Collider>();
    ENG_ASSERT(Rb && MainCollider, "a character's body object carries its rigid body and collider");
}

void Character_Body::OnFirstFrame() {
    Model = GetObject().GetComponentInChildren<Character_Model>(true);
    ENG_ASSERT(Model, "a character's body holds its model");
}

void Character_Body::OnPhysicsStep() {
    IsGrounded = GroundCheck(groundCheckDistance, CurrentGroundHit);
}

eng::Quat Character_Body::Rotation() const {
    return Rb->Rotation();
}

void Character_Body::SetRotation(eng::Quat r) {
    Rb->SetRotation(r);
}

// On an unscaled body the default distance of 1.1 starts 1 unit above the origin and so reaches
// 0.1 below it. The side rays reach equally deep and catch a ledge that the centre ray misses.
bool Character_Body::GroundCheck(float checkDistance, eng::RaycastHit& hit) const {
    const eng::Object& body = GetObject();
    eng::Vec3 up = body.Up().Normalized();
    eng::Vec3 down = -up;
    if (eng::Physics::Raycast(body.TransformPoint({0, 1, 0}), down, checkDistance, _groundMask, hit))
        return true;
    if (!groundCheckMultipleCheck) return false;
    const eng::Vec3 sides[] = {eng::Vec3::Left(), eng::Vec3::Right(), eng::Vec3::Forward(),
                               eng::Vec3::Back()};
    for (eng::Vec3 side : sides) {
        // The offset follows the body's rotation and scale, while the lift is the normalized up
        // vector and stays one unit long.
        eng::Vec3 origin = body.TransformPoint(side * groundCheckSidePermission) + up;
        if (eng::Physics::Raycast(origin, down, checkDistance, _groundMask, hit)) return true;
    }
    return false;
}

void Character_Body::BecomeCorpse() {
    if (_corpseLayer.bits != 0) {
        // The count of trailing zero bits is the index of the lowest set layer: a mask of 40 has
        // bits 3 and 5 and gives layer 3. An empty mask would give the bit width instead, hence
        // the test above.
        int layer = std::countr_zero(_corpseLayer.bits);
        GetObject().SetLayer(layer);
        // Leaves before the velocities are touched, so the corpse keeps the motion it died with.
        return;
    }
    // Nothing for it to rest on: a body without a solid collider must not keep falling.
    MainCollider->SetEnabled(false);
    Rb->SetVelocity({});
    Rb->SetAngularVelocity({});
    Rb->SetUseGravity(false);
    Rb->SetKinematic(true);
}

void Character_Model::Describe(eng::TypeBuilder<Character_Model>& t) {
    t.Field("_weaponHandler", &Character_Model::_weaponHandler)
        .Required()
        .Field("_face", &Character_Model::_face)
        .Required();
}

void Character_Model::OnFirstFrame() {
    // Searches below the hand, so a weapon that InitWeapon has already put there is found too.
    _owner->CurrentWeapon = _weaponHandler->GetComponentInChildren<Weapon>(true);
}

}  // namespace Tarvo
