#pragma once
// The well-known objects of a level: its start line, its end with trigger, box and secretary, the
// manager of the secretary's end animation, and the design-time registry of desk modules.

#include <vector>

#include "kit/Singleton.h"
#include "platform/core/TypeBuilderFwd.h"

namespace eng {
class Animator;
}

namespace Tarvo {

class Trigger;
class Secretary;

class LevelStart : public Brantik::Singleton<LevelStart> {
public:
    Trigger* StartTrigger() const { return _startTrigger; }
    static void Describe(eng::TypeBuilder<LevelStart>& t);

private:
    Trigger* _startTrigger = nullptr;
};

class LevelEnd : public Brantik::Singleton<LevelEnd> {
public:
    Trigger* EndLevelTrigger() const { return _endLevelTrigger; }
    Secretary* EndSecretary() const { return _endSecretary; }
    eng::Object* EndBox() const { return _endBox; }
    static void Describe(eng::TypeBuilder<LevelEnd>& t);

private:
    Trigger* _endLevelTrigger = nullptr;
    Secretary* _endSecretary = nullptr;
    eng::Object* _endBox = nullptr;
};

class EndLevelManager : public Brantik::Singleton<EndLevelManager> {
public:
    // The secretary at the end stops holding her jacket (an entry point for level content).
    void PlaySecretaryEndAnim();
    static void Describe(eng::TypeBuilder<EndLevelManager>& t);
};

// The character waiting at the end of the floor.
class Secretary : public eng::Component {
public:
    void OnFirstFrame() override;
    // "IsHolding" false, and the jacket hidden.
    void StopHoldingJacket();
    eng::Object* Body() const { return _body; }
    static void Describe(eng::TypeBuilder<Secretary>& t);

    eng::Object* jacket = nullptr;

private:
    eng::Object* _body = nullptr;
    eng::Animator* _animator = nullptr;
};

// A desk module of the level layout.
class LDModule : public eng::Component {
public:
    static void Describe(eng::TypeBuilder<LDModule>&) {}
};

class ModulesManager : public eng::Component {
public:
    static inline ModulesManager* Instance = nullptr;

    void OnCreate() override { Instance = this; }
    void OnDestroy() override {
        if (Instance == this) Instance = nullptr;
    }
    // Every module on or below the left desks then the right ones, sorted by world z, equal z keeping
    // that order. Only while the level is drawn for design; play leaves the list empty.
    void FillModuleList();
    static void Describe(eng::TypeBuilder<ModulesManager>& t);

    eng::Object* leftDesks = nullptr;
    eng::Object* rightDesks = nullptr;
    std::vector<LDModule*> allModules;
};

}  // namespace Tarvo
