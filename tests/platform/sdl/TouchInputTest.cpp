// Touches as a phone sends them to SDL (finger events, with SDL's own mouse copies of them) drive
// the game's one pointer. Runs on SDL's offscreen video driver: no display needed.

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/sdl/SdlWindow.h"

namespace eng {
namespace {

// One event to push. The mouse types use only the position, so their finger stays 0.
struct Touch {
    Uint32 type;  // SDL_FINGERDOWN, SDL_FINGERMOTION, SDL_FINGERUP, or SDL_MOUSEBUTTONDOWN/UP
    SDL_FingerID finger = 0;
    float x = 0, y = 0;  // 0..1 of the window, y down, as SDL reports touches
};

// What arrives between two polls, and the pointer's state expected after the second. Down and up
// mark the one frame of the change, held the time between.
struct Frame {
    std::vector<Touch> events;
    bool down, held, up;
    float x = -1, y = -1;  // expected 0..1 of the screen from the bottom left; -1: not checked
};

struct Case {
    const char* name;
    std::vector<Frame> frames;
};

// Opens a window on the offscreen driver for each test and puts the environment back afterwards,
// so that other suites in the same process find their own driver setting.
class TouchInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* driver = std::getenv("SDL_VIDEODRIVER");
        // Copied into a string before setenv, which may invalidate the pointer getenv returned. An
        // unset variable is kept as an empty string, and TearDown unsets it again.
        savedDriver = driver ? driver : "";
        // Has to come before the window opens, because SDL reads the variable when its video
        // starts.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        Log::SetEchoToStderr(false);
        WindowOptions options;
        options.vsync = false;
        if (!window.Open(options)) GTEST_SKIP() << "no OpenGL context on SDL's offscreen driver";
    }
    void TearDown() override {
        // gtest runs TearDown after a skip in SetUp as well, so this also runs for a window that
        // did not open.
        window.Close();
        Log::SetEchoToStderr(true);
        if (savedDriver.empty())
            unsetenv("SDL_VIDEODRIVER");
        else
            setenv("SDL_VIDEODRIVER", savedDriver.c_str(), 1);
    }

    void Push(const Touch& t) {
        SDL_Event e{};
        e.type = t.type;
        if (t.type == SDL_MOUSEBUTTONDOWN || t.type == SDL_MOUSEBUTTONUP) {
            // SDL's copy of a touch as a mouse click: marked as coming from touch.
            e.button.which = SDL_TOUCH_MOUSEID;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.state = t.type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            // Mouse events carry pixels where finger events carry fractions, so 0.5 becomes 270
            // across and 480 down.
            e.button.x = static_cast<int>(t.x * 540);
            e.button.y = static_cast<int>(t.y * 960);
            e.button.windowID = SDL_GetWindowID(window.Handle());
        } else {
            e.tfinger.touchId = 1;
            e.tfinger.fingerId = t.finger;
            e.tfinger.x = t.x;
            e.tfinger.y = t.y;
            e.tfinger.pressure = 1;
            e.tfinger.windowID = SDL_GetWindowID(window.Handle());
        }
        // SDL_PushEvent returns 1 when the event is queued, 0 when a filter dropped it and a
        // negative number on an error, so anything but 1 means the window would not see it.
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }

    // Declared before the window, so it is built first and destroyed last.
    World world;  // the window feeds its input
    SdlWindow window;
    std::string savedDriver;
};

TEST_F(TouchInputTest, FingersDriveThePrimaryPointerAsOnAPhone) {
    // Touches count y downwards and the expected positions count it upwards, so a finger at 0.25
    // is expected at 0.75. A tap that starts and ends within one frame shows as down and held
    // first, and its lift waits for the next frame.
    const std::vector<Case> cases = {
        {"a finger touches, drags and lifts",
         {{{{SDL_FINGERDOWN, 7, 0.25f, 0.25f}}, true, true, false, 0.25f, 0.75f},
          {{{SDL_FINGERMOTION, 7, 0.5f, 0.4f}}, false, true, false, 0.5f, 0.6f},
          {{}, false, true, false, 0.5f, 0.6f},
          {{{SDL_FINGERUP, 7, 0.5f, 0.4f}}, false, false, true},
          {{}, false, false, false}}},
        {"a quick tap between two frames is still a touch, then a lift",
         {{{{SDL_FINGERDOWN, 3, 0.1f, 0.9f}, {SDL_FINGERUP, 3, 0.1f, 0.9f}}, true, true, false, 0.1f, 0.1f},
          {{}, false, false, true}}},
        {"a second finger neither moves nor lifts the pointer",
         {{{{SDL_FINGERDOWN, 1, 0.2f, 0.2f}}, true, true, false, 0.2f, 0.8f},
          {{{SDL_FINGERDOWN, 2, 0.8f, 0.8f}}, false, true, false, 0.2f, 0.8f},
          {{{SDL_FINGERMOTION, 2, 0.7f, 0.7f}}, false, true, false, 0.2f, 0.8f},
          {{{SDL_FINGERUP, 2, 0.7f, 0.7f}}, false, true, false, 0.2f, 0.8f},
          {{{SDL_FINGERUP, 1, 0.2f, 0.2f}}, false, false, true}}},
        {"SDL's mouse copy of a touch is not a second touch",
         {{{{SDL_FINGERDOWN, 4, 0.5f, 0.5f}, {SDL_MOUSEBUTTONDOWN, 0, 0.5f, 0.5f}}, true, true, false},
          {{{SDL_FINGERUP, 4, 0.5f, 0.5f}, {SDL_MOUSEBUTTONUP, 0, 0.5f, 0.5f}}, false, false, true},
          {{{SDL_MOUSEBUTTONDOWN, 0, 0.5f, 0.5f}}, false, false, false}}},
    };
    const float width = static_cast<float>(Screen::Width()), height = static_cast<float>(Screen::Height());
    ASSERT_GT(width, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case left, such as a finger still followed, so the cases do not
        // depend on their order.
        Input::Reset();
        window.PollEvents();  // the window's own start-up events
        for (size_t i = 0; i < c.frames.size(); ++i) {
            SCOPED_TRACE("frame " + std::to_string(i));
            const Frame& f = c.frames[i];
            // The order is that of a game frame: BeginFrame ends the previous frame's down and up,
            // then the poll applies the new events. Polling first would lose those changes before
            // the checks.
            Input::BeginFrame();
            for (const Touch& t : f.events) Push(t);
            window.PollEvents();
            EXPECT_EQ(Input::PointerDown(), f.down);
            EXPECT_EQ(Input::PointerHeld(), f.held);
            EXPECT_EQ(Input::PointerUp(), f.up);
            // Frames that give no position keep -1 and are checked only for down, held and up.
            if (f.x >= 0) {
                EXPECT_NEAR(Input::PointerPosition().x, f.x * width, 0.5f);
                EXPECT_NEAR(Input::PointerPosition().y, f.y * height, 0.5f);
            }
        }
    }
}

}  // namespace
}  // namespace eng
