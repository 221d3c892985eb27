#pragma once
// A character put together in code, for tests that need one without a template: the parts the
// character templates give it (the character on the root; a body with its rigid body, capsule and
// Character_Body; the body's centre; a model with its weapon hand and face; a brain), so each
// reference the character code relies on is there.

#include <string>

#include "gameplay/characters/Character.h"
#include "gameplay/characters/Character_Body.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/graphics/MeshRenderer.h"
#include "platform/physics/Physics.h"

namespace Tarvo::fixtures {

// The body (a kinematic capsule 1.8 high) stands at `at` on `layer`.
template <typename C = Character>
C& MakeCharacterInCode(eng::World& world, const std::string& name, eng::Vec3 at = {}, int layer = 0) {
    eng::Object& root = world.CreateObject(name);
    auto* character = root.AddComponent<C>();
    eng::Object& body = world.CreateObject("Body", &root);
    body.SetLayer(layer);
    body.SetPosition(at);
    body.AddComponent<eng::RigidBody>()->SetKinematic(true);
    auto* capsule = body.AddComponent<eng::CapsuleCollider>();
    capsule->SetRadius(0.25f);
    capsule->SetHeight(1.8f);
    capsule->SetCenter({0, 0.9f, 0});
    auto* bodyPart = body.AddComponent<Character_Body>();
    eng::Object& center = world.CreateObject("Center", &body);
    center.SetPosition(at + eng::Vec3{0, 1, 0});
    bodyPart->SetCenter(&center);
    eng::Object& model = world.CreateObject("Model", &center);
    eng::Object& hand = world.CreateObject("WeaponHolder", &model);
    eng::Object& face = world.CreateObject("Face", &model);
    model.AddComponent<Character_Model>()->SetParts(&hand, face.AddComponent<eng::MeshRenderer>());
    character->SetParts(bodyPart, &world.CreateObject("Brain", &root));
    return *character;
}

}  // namespace Tarvo::fixtures
