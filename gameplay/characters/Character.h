#pragma once
// The character model shared by the player and the enemies: life, hits, death with its
// notifications, the current action, and the ways to its body, brain, face and animation.
//
// Behaviour convention: each behaviour's StartBehaviour sets CurrentAction to its own value, and its
// per-step work runs only while CurrentAction holds that value, so starting the next behaviour
// silences the previous one at its next step.

#include <cstdint>

#include "kit/GameBehaviour.h"
#include "platform/core/Callbacks.h"
#include "platform/core/Math.h"

namespace eng {
class Animator;
class FeedbackPlayer;
class Material;
class Object;
}  // namespace eng

namespace Tarvo {

class Character_Body;
class FacesAnimations;
class Weapon;

class Character : public Brantik::GameBehaviour {
public:
    enum class CharacterAction : std::int32_t {
        IdleStart = 0,
        RunWithChair = 1,
        RunToChairTransition = 2,
        ChairRiding = 3,
        EndLevel = 4,
        GetShot = 5,
        Dead = 6,
    };

    // Raised with the character whenever any character dies.
    static eng::CallbackList<Character*>& OnDeath();
    eng::Action OnDeathInstance;
    eng::Action OnHit;  // raised by every hit, before a death it causes
    // Raised when this character hears the level start; its first behaviour subscribes here.
    eng::Action OnFirstBehaviourStart;

    Character_Body* Body() const { return _body; }
    eng::Object* Brain() const { return _brain; }
    float TotalLife() const { return _totalLife; }
    float Life() const { return life; }
    eng::Animator* AnimController() const { return _animator; }
    // For a character put together in code; content sets both through the fields.
    void SetParts(Character_Body* body, eng::Object* brain) {
        _body = body;
        _brain = brain;
    }

    Weapon* CurrentWeapon = nullptr;
    CharacterAction CurrentAction = CharacterAction::IdleStart;
    bool IsDead = false;

    // The body's rigid-body velocity and position.
    eng::Vec3 Velocity() const;
    void SetVelocity(eng::Vec3 v);
    eng::Vec3 Position() const;
    void SetPosition(eng::Vec3 p);

    // Hurt face, life down by `damages`, and death at 0 or less. A dead character hit again loses
    // more life and Die() is called again (which then does nothing).
    virtual void Hit(int damages);
    virtual void Die();
    void SetRandomFightingFace();
    void SetRandomVictoryFace();
    // Whether this character is an opponent of the player (its object carries an Enemy).
    virtual bool IsEnemy() const { return false; }

    void OnFirstFrame() override;
    void OnDestroy() override;

    static void Describe(eng::TypeBuilder<Character>& t);

    FacesAnimations* faces = nullptr;
    eng::FeedbackPlayer* mm_die = nullptr;

protected:
    void OnLevelStart() override;
    void OnLevelEnd() override;
    // The destruction step: the body's rigid body goes to sleep. The main character replaces it.
    virtual void OnCharacterDestroyed();
    void SetFace(eng::Material* material);

    Character_Body* _body = nullptr;
    eng::Object* _brain = nullptr;
    float _totalLife = 100.0f;
    float life = 100.0f;
    eng::Animator* _animator = nullptr;
};

// A component that does one job for the character on its object or the nearest ancestor with one.
class CharacterComponent : public eng::Component {
public:
    Character* Owner() const { return _owner; }
    void OnCreate() override;
    static void Describe(eng::TypeBuilder<CharacterComponent>&) {}

protected:
    Character* _owner = nullptr;
};

}  // namespace Tarvo
