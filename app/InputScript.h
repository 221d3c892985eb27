#pragma once
// Scripted input for headless runs: one event a line, "SECONDS down X Y", "SECONDS move X Y" (a
// drag of the held pointer), "SECONDS up", "SECONDS tap X Y" (down, then up one frame later),
// "SECONDS key R|T|E|M". Blank lines and lines
// starting with # are skipped. Seconds are real time from the start of the run; positions are pixels
// with the origin at the bottom left.

#include <optional>
#include <string>
#include <vector>

#include "platform/core/Input.h"

namespace Tarvo {

struct ScriptEvent {
    enum class Kind { Down, Move, Up, Tap, Key } kind;
    double time = 0;
    float x = 0, y = 0;
    eng::Key key = eng::Key::R;
    int line = 0;
};

class InputScript {
public:
    // Parses the text; on a malformed line returns nothing with `error` naming the line number.
    static std::optional<InputScript> Parse(const std::string& text, std::string& error);
    static std::optional<InputScript> Load(const std::string& path, std::string& error);

    // Feeds every event due by `now` (real seconds) to the input state; call once per frame after
    // Input::BeginFrame.
    void Feed(double now);
    bool Finished() const { return next >= events.size() && !pendingTapUp; }
    const std::vector<ScriptEvent>& Events() const { return events; }

private:
    std::vector<ScriptEvent> events;
    size_t next = 0;
    bool pendingTapUp = false;
};

}  // namespace Tarvo
