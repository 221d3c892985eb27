#pragma once
// Base of every full-screen panel: shown by activating its object, hidden by deactivating it. Every
// created screen is in Screen::list until it is destroyed.

#include <vector>

#include "platform/core/Callbacks.h"
#include "platform/core/Component.h"
#include "platform/core/TypeRegistry.h"

namespace Brantik {

class Screen : public eng::Component {
public:
    static const std::vector<Screen*>& List() { return list; }

    // Activates the panel; its enable hook runs before this returns.
    virtual void Display();
    // Deactivates the panel; its pending delayed calls are dropped.
    virtual void Hide();

    void OnCreate() override;
    void OnDestroy() override;

    static void Describe(eng::TypeBuilder<Screen>& t) {
        t.Method("Display", &Screen::Display).Method("Hide", &Screen::Hide);
    }

protected:
    virtual void ResetScreen() {}

private:
    static inline std::vector<Screen*> list;
};

}  // namespace Brantik
