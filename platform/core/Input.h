#pragma once
// The primary pointer (mouse or first touch), a few keys and the screen's size and density, as the
// game reads them in a frame. The headless script or the window backend feeds it between frames.
// Positions are in pixels with the origin at the bottom left of the screen. Each world has its own
// input and screen size; the static calls reach the current world's (World::Current()). Main thread
// only.

#include "platform/core/Math.h"

namespace eng {

enum class Key { R, T, E, M, F3, F11, Count };

class Input {
public:
    // True in exactly the frame in which a touch began.
    static bool PointerDown();
    // True from the frame of the touch-down until the frame of the lift.
    static bool PointerHeld();
    // True in the frame in which the finger lifted.
    static bool PointerUp();
    static Vec3 PointerPosition();
    static float Dpi();
    static bool KeyDown(Key key);

    // Feeding. BeginFrame clears this frame's edges; it is called once per frame before feeding.
    static void BeginFrame();
    static void FeedPointerDown(float x, float y);
    static void FeedPointerMove(float x, float y);
    static void FeedPointerUp();
    static void FeedKey(Key key);
    static void SetDpi(float dpi);
    static void Reset();
};

// The drawable size in pixels: 1080 x 1920 headless, the window's size otherwise.
class Screen {
public:
    static int Width();
    static int Height();
    static void SetSize(int width, int height);
    // The width the game uses in a window of this size: all of it up to 9:16, else the middle
    // 9:16 of it (the rest is black bars), so the portrait layout holds in a landscape window.
    static int GameWidthFor(int windowWidth, int windowHeight);
};

}  // namespace eng
