#pragma once
// Base of every full-screen panel: shown by activating its object, hidden by deactivating it. Every
// created screen is in Screen::List() until it is destroyed. Hooks of subclasses call the base first.

#include <vector>

#include "platform/core/Callbacks.h"
#include "platform/core/Component.h"
#include "platform/core/TypeBuilderFwd.h"

namespace eng {
class UIAnimation;
}

namespace Brantik {

class IScreen {
public:
    virtual ~IScreen() = default;
    virtual void Display() = 0;
    virtual void Hide() = 0;
};

class Screen : public eng::Component, public IScreen {
public:
    static const std::vector<Screen*>& List() { return list; }

    // Activates the panel; its enable hook (and the Intro of its animator) runs before this returns.
    void Display() override;
    // Deactivates the panel; its pending delayed calls are dropped.
    void Hide() override;
    bool IsShown() const { return IsActiveAndEnabled(); }

    void OnCreate() override;
    void OnDestroy() override;

    static void Describe(eng::TypeBuilder<Screen>& t);

    // Holds the panel's Intro, Loop and Outro.
    eng::UIAnimation* uiAnimator = nullptr;

protected:
    virtual void ResetScreen() {}

private:
    static inline std::vector<Screen*> list;
};

}  // namespace Brantik
