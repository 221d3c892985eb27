#include "app/InputRecorder.h"

#include <cmath>

#include "platform/core/Input.h"

namespace Tarvo {

namespace {
struct KeyLine {
    eng::Key key;
    const char* line;
};
// The keys an input script can give; F11 stays with the window.
constexpr KeyLine kKeys[] = {
    {eng::Key::R, "key R"},
    {eng::Key::T, "key T"},
    {eng::Key::E, "key E"},
    {eng::Key::M, "key M"},
};

bool Moved(eng::Vec3 a, eng::Vec3 b) {
    return a.x != b.x || a.y != b.y;
}
}  // namespace

std::unique_ptr<InputRecorder> InputRecorder::Open(const std::string& path, std::string& error) {
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (!file) {
        error = "--record: cannot write " + path;
        return nullptr;
    }
    std::fprintf(file, "# input recorded by tarvo: screen %d x %d pixels, %.0f dots per inch\n",
                 eng::Screen::Width(), eng::Screen::Height(), eng::Input::Dpi());
    return std::unique_ptr<InputRecorder>(new InputRecorder(file, path));
}

InputRecorder::~InputRecorder() {
    Close();
}

void InputRecorder::Line(double time, const char* verb) {
    // Whole microseconds, rounded down: never later than the frame, and frames are further apart.
    double micros = std::floor(time * 1e6);
    std::fprintf(file, "%.6f %s\n", micros / 1e6, verb);
    wrote = true;
}

void InputRecorder::Line(double time, const char* verb, eng::Vec3 at) {
    double micros = std::floor(time * 1e6);
    std::fprintf(file, "%.6f %s %.9g %.9g\n", micros / 1e6, verb, at.x, at.y);
    wrote = true;
}

void InputRecorder::Capture(double time) {
    if (!file) return;
    const eng::Vec3 at = eng::Input::PointerPosition();
    const bool down = eng::Input::PointerDown();
    // A lift first: the previous touch ends before a new one in the same frame begins. A drag that
    // ended in this frame is written before its lift, so the lift happens where it did.
    if (eng::Input::PointerUp()) {
        if (!down && Moved(at, last)) Line(time, "move", at);
        Line(time, "up");
    }
    if (down) {
        Line(time, "down", at);
        last = at;
    } else if (eng::Input::PointerHeld() && Moved(at, last)) {
        Line(time, "move", at);
        last = at;
    }
    for (const KeyLine& k : kKeys)
        if (eng::Input::KeyDown(k.key)) Line(time, k.line);
    // Flushed each frame that wrote, so a run that ends badly still leaves its input behind.
    if (wrote) std::fflush(file);
    wrote = false;
}

bool InputRecorder::Close() {
    if (!file) return true;
    bool ok = std::ferror(file) == 0;
    ok = std::fclose(file) == 0 && ok;
    file = nullptr;
    return ok;
}

}  // namespace Tarvo
