#include "app/AutoPlayer.h"

#include <vector>

#include "characters/Character.h"
#include "characters/Character_Body.h"
#include "platform/camera/CameraBrain.h"
#include "platform/canvas/Canvas.h"
#include "platform/core/Input.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "ui/Screen_HUD.h"
#include "ui/UIButton.h"
#include "ui/UIManager_Tarvo.h"

namespace Tarvo {

namespace {
// The screen point of the nearest living enemy in view, if any.
bool NearestEnemyOnScreen(eng::World& world, std::vector<Character*>& characters, eng::Vec3& screen) {
    auto* brain = world.FindService<eng::CameraBrain>();
    if (!brain) return false;
    characters.clear();
    world.FindObjectsOfType(characters);
    float best = 1e30f;
    bool found = false;
    for (Character* c : characters) {
        if (!c->IsEnemy() || c->IsDead || !c->Body()) continue;
        eng::Object* aim = c->Body()->Center() ? c->Body()->Center() : &c->Body()->GetObject();
        eng::Vec3 v = brain->WorldToViewportPoint(aim->Position());
        if (v.z <= 0.0f || v.x < 0.02f || v.x > 0.98f || v.y < 0.02f || v.y > 0.98f) continue;
        if (v.z < best) {
            best = v.z;
            screen = {v.x * static_cast<float>(eng::Screen::Width()),
                      v.y * static_cast<float>(eng::Screen::Height()), 0};
            found = true;
        }
    }
    return found;
}
// The centre of a button on screen (the last one found, drawn over the others), if any is up.
bool ButtonOnScreen(eng::World& world, std::vector<Brantik::UIButton*>& buttons, eng::Vec3& screen) {
    buttons.clear();
    world.FindObjectsOfType(buttons);
    // The built-in player never pauses.
    const Tarvo::UIManager_Tarvo* ui = Tarvo::UIManager_Tarvo::Instance();
    const Brantik::UIButton* pause =
        ui && ui->Screens().screen_hud ? ui->Screens().screen_hud->BTN_pause : nullptr;
    bool found = false;
    for (Brantik::UIButton* b : buttons) {
        if (!b->IsActiveAndEnabled() || b == pause) continue;
        auto* rect = b->GetObject().GetComponent<eng::RectTransform>();
        if (!rect) continue;
        eng::PixelRect r = rect->ScreenRect();
        if (r.width <= 0 || r.height <= 0) continue;
        screen = {r.x + r.width * 0.5f, r.y + r.height * 0.5f, 0};
        found = true;
    }
    return found;
}
}  // namespace

void AutoPlayer::Feed() {
    ++frame;
    // Lift one frame after every touch, so each touch is a fresh tap.
    if (down) {
        eng::Input::FeedPointerUp();
        down = false;
        return;
    }
    // Ten taps a second: enough to start the game and keep the run-up gauge full. With an enemy in
    // view the tap goes to the nearest one, so the ride's shots find their targets; between levels it
    // goes to the screen's button.
    if (frame % 6 != 0) return;
    eng::Vec3 at{static_cast<float>(eng::Screen::Width()) * 0.5f,
                 static_cast<float>(eng::Screen::Height()) * 0.5f, 0};
    // Screens' buttons when no enemy is in view, so a run goes from floor to floor.
    if (!NearestEnemyOnScreen(world, characters, at)) ButtonOnScreen(world, buttons, at);
    eng::Input::FeedPointerDown(at.x, at.y);
    down = true;
}

}  // namespace Tarvo
