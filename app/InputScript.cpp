/*
 * Turns script text into a time-ordered list of events and plays it into the global input state,
 * frame by frame. Load reads the file and hands its text to Parse, which gives up the whole script
 * at the first bad line. Feed then walks the sorted list with an index that only moves forward, so
 * a script plays once. A tap spans two frames, and a flag carries its lift over to the next Feed.
 */
#include "app/InputScript.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace Tarvo {

std::optional<InputScript> InputScript::Parse(const std::string& text, std::string& error) {
    InputScript script;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        // The "\r" makes an empty line of a file with Windows line ends count as blank.
        auto first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#') continue;
        std::istringstream words(line);
        ScriptEvent e;
        e.line = number;
        std::string verb;
        auto bad = [&](const std::string& what) {
            error = "line " + std::to_string(number) + ": " + what + ": \"" + line + "\"";
            return std::nullopt;
        };
        if (!(words >> e.time) || e.time < 0) return bad("expected the time in seconds first");
        if (!(words >> verb)) return bad("expected down, move, up, tap or key after the time");
        if (verb == "down" || verb == "move" || verb == "tap") {
            e.kind = verb == "down"   ? ScriptEvent::Kind::Down
                     : verb == "move" ? ScriptEvent::Kind::Move
                                      : ScriptEvent::Kind::Tap;
            if (!(words >> e.x >> e.y)) return bad("expected X and Y after " + verb);
        } else if (verb == "up") {
            e.kind = ScriptEvent::Kind::Up;
        } else if (verb == "key") {
            e.kind = ScriptEvent::Kind::Key;
            std::string k;
            if (!(words >> k)) return bad("expected R, T, E or M after key");
            if (k == "R" || k == "r")
                e.key = eng::Key::R;
            else if (k == "T" || k == "t")
                e.key = eng::Key::T;
            else if (k == "E" || k == "e")
                e.key = eng::Key::E;
            else if (k == "M" || k == "m")
                e.key = eng::Key::M;
            else
                return bad("unknown key \"" + k + "\" (R, T, E or M)");
        } else {
            return bad("unknown event \"" + verb + "\" (down, move, up, tap or key)");
        }
        std::string extra;
        // Leftover words refuse the line, so "1.5 up 3" is an error: a lift takes no position.
        if (words >> extra) return bad("unexpected \"" + extra + "\" at the end");
        script.events.push_back(e);
    }
    // Feed stops at the first event that is not yet due, so the list must be in time order. The
    // sort is stable because events with equal times have to keep their file order, such as a down
    // and an up both at 1.0.
    std::stable_sort(script.events.begin(), script.events.end(),
                     [](const ScriptEvent& a, const ScriptEvent& b) { return a.time < b.time; });
    return script;
}

std::optional<InputScript> InputScript::Load(const std::string& path, std::string& error) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        // Opening a folder succeeds and reads as empty: the run would go on with no input at all.
        error = path + ": is a folder, not an input script";
        return std::nullopt;
    }
    std::ifstream in(path);
    if (!in) {
        error = path + ": cannot open the input script";
        return std::nullopt;
    }
    std::stringstream text;
    text << in.rdbuf();
    // An empty file sets the fail bit on `text`, not on `in`, so it passes here and parses to a
    // script with no events.
    if (in.bad()) {
        error = path + ": cannot read the input script";
        return std::nullopt;
    }
    auto script = Parse(text.str(), error);
    if (!script) error = path + ": " + error;
    return script;
}

void InputScript::Feed(double now) {
    // The lift of the last frame's tap goes out before any event due now, so a new touch cannot
    // begin while the old one is still held.
    if (pendingTapUp) {
        eng::Input::FeedPointerUp();
        pendingTapUp = false;
    }
    // The tiny tolerance lets an event whose time equals the frame's, but for floating-point
    // rounding, play in this frame and not one later.
    while (next < events.size() && events[next].time <= now + 1e-9) {
        const ScriptEvent& e = events[next++];
        switch (e.kind) {
            case ScriptEvent::Kind::Down:
                eng::Input::FeedPointerDown(e.x, e.y);
                break;
            case ScriptEvent::Kind::Move:
                eng::Input::FeedPointerMove(e.x, e.y);
                break;
            case ScriptEvent::Kind::Up:
                eng::Input::FeedPointerUp();
                break;
            case ScriptEvent::Kind::Tap:
                eng::Input::FeedPointerDown(e.x, e.y);
                // Two taps at 1.0 therefore take three frames: down, then up and down, then up.
                pendingTapUp = true;
                // A second event in the same frame waits: the lift comes first, next frame.
                return;
            case ScriptEvent::Kind::Key:
                eng::Input::FeedKey(e.key);
                break;
        }
    }
}

}  // namespace Tarvo
