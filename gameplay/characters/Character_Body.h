#pragma once
// The character's physical body: its rigid body, main collider, centre point and ground probe.

#include "gameplay/characters/Character.h"
#include "platform/physics/Physics.h"

namespace eng {
class MeshRenderer;
}

namespace Tarvo {

class Character_Model;

class Character_Body : public CharacterComponent {
public:
    eng::Object* Center() const { return _center; }
    eng::LayerMask GroundMask() const { return _groundMask; }
    void SetGroundMask(eng::LayerMask mask) { _groundMask = mask; }
    void SetCenter(eng::Object* center) { _center = center; }
    eng::RigidBody* Rb = nullptr;
    eng::Collider* MainCollider = nullptr;
    Character_Model* Model = nullptr;
    bool IsGrounded = false;
    eng::RaycastHit CurrentGroundHit;

    eng::Quat Rotation() const;
    void SetRotation(eng::Quat r);

    // Rays along the body's world down, `checkDistance` long, against the ground layers: the centre
    // ray from the body's local point (0, 1, 0); with groundCheckMultipleCheck also four side rays
    // (left, right, forward, back), each from the local point groundCheckSidePermission along that
    // axis plus one world unit of the body's up direction. The first hit wins.
    bool GroundCheck(float checkDistance, eng::RaycastHit& hit) const;

    // A dead character's body stays in the scene: its collider moves to `_corpseLayer` (a layer that
    // meets the floor and the props, not bullets, the ride or triggers), so it falls and rests where
    // it died. Without that layer the body is held where it is instead of falling through the floor.
    void BecomeCorpse();

    void OnCreate() override;
    void OnFirstFrame() override;
    void OnPhysicsStep() override;

    static void Describe(eng::TypeBuilder<Character_Body>& t);

    float groundCheckDistance = 1.1f;
    bool groundCheckMultipleCheck = false;
    float groundCheckSidePermission = 0.5f;

private:
    eng::Object* _center = nullptr;
    eng::LayerMask _groundMask;
    eng::LayerMask _corpseLayer;  // one layer: the lowest in the set
};

// The visual model: the hand that holds the weapon and the face mesh.
class Character_Model : public CharacterComponent {
public:
    eng::Object* WeaponHandler() const { return _weaponHandler; }
    eng::MeshRenderer* CurrentFace() const { return _face; }
    // For a model put together in code; content sets both through the fields.
    void SetParts(eng::Object* weaponHandler, eng::MeshRenderer* face) {
        _weaponHandler = weaponHandler;
        _face = face;
    }

    void OnFirstFrame() override;
    static void Describe(eng::TypeBuilder<Character_Model>& t);

private:
    eng::Object* _weaponHandler = nullptr;
    eng::MeshRenderer* _face = nullptr;
};

}  // namespace Tarvo
