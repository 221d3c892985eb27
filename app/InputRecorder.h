#pragma once
// Writes the pointer and key events the game gets, whatever fed them (the window, an input script,
// the built-in player), as an input script that --input plays again: each frame's touch, drag, lift
// and keys, at that frame's time. Times are written a hair early (whole microseconds, rounded
// down), so the reader, which feeds every line due by a frame's time, feeds each in its own frame.

#include <cstdio>
#include <memory>
#include <string>

#include "platform/core/Math.h"

namespace Tarvo {

class InputRecorder {
public:
    // Opens `path` for writing; nothing, with a one-line `error` naming the file, if it cannot.
    static std::unique_ptr<InputRecorder> Open(const std::string& path, std::string& error);
    ~InputRecorder();
    InputRecorder(const InputRecorder&) = delete;
    InputRecorder& operator=(const InputRecorder&) = delete;

    // Writes what Input holds for this frame; call once a frame after all input is fed, before the
    // game reads it. `time` is the run's real time at the start of the frame, as the script reader
    // sees it.
    void Capture(double time);
    // Flushes and closes; false if anything could not be written.
    bool Close();
    const std::string& Path() const { return path; }

private:
    InputRecorder(std::FILE* file, std::string path) : file(file), path(std::move(path)) {}
    void Line(double time, const char* verb);
    void Line(double time, const char* verb, eng::Vec3 at);

    std::FILE* file;
    std::string path;
    eng::Vec3 last{};  // the position last written while the pointer was held
    bool wrote = false;
};

}  // namespace Tarvo
