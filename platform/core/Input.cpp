#include "platform/core/Input.h"

#include <algorithm>
#include <array>

#include "platform/core/World.h"

namespace eng {

namespace {
struct State {
    bool down = false, held = false, up = false;
    // A tap fed in one frame (down and up before the game reads) still shows its down.
    bool pendingUp = false;
    Vec3 position{};
    float dpi = 160.0f;
    std::array<bool, static_cast<int>(Key::Count)> keys{};
};
// Each world reads its own pointer and keys: a second world (a preview, a test's) feeds its own.
State& S() {
    return World::Current().Local<State>();
}
struct ScreenSize {
    int width = 1080, height = 1920;
};
ScreenSize& Size() {
    return World::Current().Local<ScreenSize>();
}
}  // namespace

bool Input::PointerDown() {
    return S().down;
}
bool Input::PointerHeld() {
    return S().held;
}
bool Input::PointerUp() {
    return S().up;
}
Vec3 Input::PointerPosition() {
    return S().position;
}
float Input::Dpi() {
    return S().dpi;
}
bool Input::KeyDown(Key key) {
    return S().keys[static_cast<int>(key)];
}

void Input::BeginFrame() {
    State& s = S();
    s.down = false;
    s.up = false;
    s.keys.fill(false);
    if (s.pendingUp) {
        s.pendingUp = false;
        s.held = false;
        s.up = true;
    }
}

void Input::FeedPointerDown(float x, float y) {
    State& s = S();
    s.position = {x, y, 0};
    s.down = true;
    s.held = true;
    s.pendingUp = false;
}

void Input::FeedPointerMove(float x, float y) {
    S().position = {x, y, 0};
}

void Input::FeedPointerUp() {
    State& s = S();
    if (s.down) {
        // Down and up in the same frame: let the game see the touch now and the lift next frame.
        s.pendingUp = true;
        return;
    }
    if (s.held) {
        s.held = false;
        s.up = true;
    }
}

void Input::FeedKey(Key key) {
    S().keys[static_cast<int>(key)] = true;
}
void Input::SetDpi(float dpi) {
    S().dpi = dpi;
}
void Input::Reset() {
    S() = State{};
}

int Screen::Width() {
    return Size().width;
}
int Screen::Height() {
    return Size().height;
}
void Screen::SetSize(int width, int height) {
    Size() = {width, height};
}

int Screen::GameWidthFor(int windowWidth, int windowHeight) {
    if (static_cast<long long>(windowWidth) * 16 <= static_cast<long long>(windowHeight) * 9)
        return windowWidth;
    return std::max(1, static_cast<int>((static_cast<long long>(windowHeight) * 9 + 8) / 16));
}

}  // namespace eng
