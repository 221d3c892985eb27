/*
 * Turns the argument list into a CommandLine, or into a one-line error that names the bad option.
 * The parser walks the arguments once and compares names exactly; an option with a value pulls it
 * through a small lambda that moves the loop's index on, so the value is not read as an option in
 * its turn. Numbers go through helpers that refuse leftover characters, and ranges are checked
 * before a number reaches its field. The first error ends the parse and the half-filled result is
 * dropped. The usage text is a separate literal, so a new option has to be added to both.
 */
#include "app/CommandLine.h"

#include "app/AutoPlayerSkill.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace Tarvo {

namespace {
// Succeeds only if the whole text is one number that fits T: "12" passes, while "12x", " 12",
// "+12" and an empty text fail. T sets the range too: from_chars reports a value too large for it
// as an error, and for an unsigned T it refuses a minus sign.
template <typename T>
bool ParseNumber(const std::string& text, T& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

// Checks the form, not the range: a negative number passes, so callers test their own limits. Here
// `out` is written even when the result is false. Unlike ParseNumber it takes fractions, exponents
// and leading spaces, as strtod does.
bool ParseSeconds(const std::string& text, double& out) {
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    // strtod takes "nan" and "inf" too: neither is a length of time a run can stop after.
    return !text.empty() && end == text.c_str() + text.size() && std::isfinite(out);
}

// Longer than any run anyone means: 30 days, also in 60 Hz frames.
constexpr double kMaxSeconds = 30.0 * 24 * 3600;
// 2592000 seconds times 60 is 155520000 frames, which fits even where long has 32 bits.
constexpr long kMaxFrames = static_cast<long>(kMaxSeconds) * 60;

// "--frames: ..." for a count that is not a whole number from `lowest` up to kMaxFrames.
bool ParseFrameCount(const std::string& option, const std::string& text, long lowest, long& out,
                     std::string& error) {
    // `lowest` differs by option: 0 frames is a valid length for a run, but --at-frame and
    // --bench-frames count from 1.
    if (!ParseNumber(text, out) || out < lowest) {
        error = option + ": expected a whole number of frames from " + std::to_string(lowest) + ", found \"" +
                text + "\"";
        return false;
    }
    // The upper limit gets its own message, since 155520001 is a whole number and the text above
    // would not tell the user what is wrong with it.
    if (out > kMaxFrames) {
        error = option + ": " + text + " frames is more than 30 days at 60 frames a second (at most " +
                std::to_string(kMaxFrames) + ")";
        return false;
    }
    return true;
}
}  // namespace

// One literal, joined from its adjacent pieces, so the pointer stays valid for the whole run and
// the caller frees nothing. The line breaks are written out inside the pieces; a piece without one
// runs on into the next.
const char* UsageText() {
    return "usage: tarvo [options]\n"
           "  (no option)               play in a window\n"
           "  --headless                the same game without a window (fixed 1/60 s frames)\n"
           "  --data-dir DIR            persistent data folder (default: $XDG_DATA_HOME/tarvo or "
           "~/.local/share/tarvo)\n"
           "  --content DIR             content folder (default: the game's own content)\n"
           "  --frames N                stop after N frames\n"
           "  --seconds S               stop after S seconds of real time\n"
           "  --input FILE              scripted input: lines \"SECONDS down X Y\", \"SECONDS move X Y\",\n"
           "                            \"SECONDS up\", \"SECONDS tap X Y\", \"SECONDS key R|T|E|M\"\n"
           "                            (pixels, origin bottom left)\n"
           "  --autoplay                a built-in player: taps the run-up fast, shoots at living enemies\n"
           "  --autoplay-skill S        the built-in player's skill: novice, average, expert or a number\n"
           "                            from 0 to 1 (its run-up tap rate, reaction time and aim error)\n"
           "  --seed N                  seed of the game's and the built-in player's random draws\n"
           "  --floor N                 start on floor N (the save's level becomes N)\n"
           "  --quit-after-level        (headless) quit once the first level is won or lost\n"
           "  --events FILE|-           one JSON object a line for each game event\n"
           "  --record FILE             write every pointer and key event the game gets as an input "
           "script\n"
           "  --check-content           validate every content file and exit\n"
           "  --map N FILE.png          draw a top-down plan of floor N (walls, desks, lines, group\n"
           "                            triggers, enemies by kind, hazards, the ride) and exit\n"
           "  --screenshot FILE         (window) write a PNG of the frame given by --at-frame, then exit\n"
           "  --at-frame N              the frame for --screenshot (default 60)\n"
           "  --gles                    (window) an OpenGL ES 3.0 context, as on a phone\n"
           "  --window-size WxH         (window) window size in pixels (default 540x960)\n"
           "  --scene-scale S|auto      (window) the 3D picture's share of the resolution, 0.5 to 1; auto\n"
           "                            (default): full while frames keep 60 fps, lower while they miss\n"
           "  --bench-frames N          (window) draw N frames as fast as possible and print the frame rate\n"
           "  --layout-report           lay out every screen at 540x960, 1080x1920, 720x1600 and 1024x768\n"
           "                            with its longest texts; print each text that leaves its box or the\n"
           "                            screen or overlaps another; exit 1 if any did\n"
           "  --verbose                 debug log lines too\n"
           "  --help                    this text\n";
}

// Reading starts at element 0, so `args` must come without the program's name, which would be
// refused as an unknown option. When an option is given twice, the later value replaces the
// earlier one.
std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args, std::string& error) {
    CommandLine cl;
    for (size_t i = 0; i < args.size(); ++i) {
        // The reference stays on the option's name after value() has moved `i` on, which is why
        // later messages can still use `a`.
        const std::string& a = args[i];
        // Steps to the next argument and returns a pointer into `args`, or sets the error and
        // returns null at the end of the list. The argument is taken as it stands, dashes
        // included, which is what lets "--events -" work.
        auto value = [&](const char* what) -> const std::string* {
            if (i + 1 >= args.size()) {
                error = a + " needs " + what;
                return nullptr;
            }
            return &args[++i];
        };
        if (a == "--headless") {
            cl.headless = true;
        } else if (a == "--help" || a == "-h") {
            cl.help = true;
        } else if (a == "--check-content") {
            cl.checkContent = true;
        } else if (a == "--autoplay") {
            cl.autoplay = true;
        } else if (a == "--quit-after-level") {
            cl.quitAfterLevel = true;
        } else if (a == "--autoplay-skill") {
            auto v = value("a skill");
            if (!v) return std::nullopt;
            // The parser has already filled `error` when it returns nothing, so the check below
            // just passes the failure on.
            cl.autoplaySkill = ParseAutoPlayerSkill(*v, error);
            if (!cl.autoplaySkill) return std::nullopt;
        } else if (a == "--seed") {
            auto v = value("a number");
            if (!v) return std::nullopt;
            std::uint32_t seed = 0;
            // The 32-bit type does the range check: "-1" and "4294967296" both fail to parse. In
            // the return, the comma operator runs the assignment first and then yields nullopt as
            // the result.
            if (!ParseNumber(*v, seed))
                return error = "--seed: expected a whole number from 0 to 4294967295, found \"" + *v + "\"",
                       std::nullopt;
            cl.seed = seed;
        } else if (a == "--floor") {
            auto v = value("a floor number");
            if (!v) return std::nullopt;
            int floor = 0;
            // There is no test against INT_MAX because a larger number already fails in
            // ParseNumber; what is left to refuse is zero and below.
            if (!ParseNumber(*v, floor) || floor < 1)
                return error = "--floor: expected a floor number from 1 to " + std::to_string(INT_MAX) +
                               ", found \"" + *v + "\"",
                       std::nullopt;
            cl.floor = floor;
        } else if (a == "--gles") {
            cl.gles = true;
        } else if (a == "--layout-report") {
            cl.layoutReport = true;
        } else if (a == "--verbose") {
            cl.verbose = true;
        } else if (a == "--data-dir") {
            auto v = value("a folder");
            if (!v) return std::nullopt;
            cl.dataDir = *v;
        } else if (a == "--content") {
            auto v = value("a folder");
            if (!v) return std::nullopt;
            cl.contentDir = *v;
        } else if (a == "--map") {
            // Two values follow this option, so value() is called twice and the index moves by
            // two: with --map at position 4, the floor is read from 5 and the file from 6. Whether
            // the floor exists is not known here; DrawFloorPlan looks it up in the content's scene
            // list.
            auto v = value("a floor number and a PNG file");
            if (!v) return std::nullopt;
            int floor = 0;
            if (!ParseNumber(*v, floor) || floor < 1)
                return error = "--map: expected a floor number from 1, found \"" + *v + "\"", std::nullopt;
            auto file = value("a PNG file after the floor number");
            if (!file) return std::nullopt;
            if (file->empty()) return error = "--map: the PNG file name is empty", std::nullopt;
            cl.mapFloor = floor;
            cl.mapFile = *file;
        } else if (a == "--frames") {
            auto v = value("a number of frames");
            if (!v) return std::nullopt;
            long n = 0;
            if (!ParseFrameCount(a, *v, 0, n, error)) return std::nullopt;
            cl.frames = n;
        } else if (a == "--seconds") {
            auto v = value("a number of seconds");
            if (!v) return std::nullopt;
            double s = 0;
            // ParseSeconds lets negative numbers through, hence the extra test. Zero is accepted.
            if (!ParseSeconds(*v, s) || s < 0)
                return error = "--seconds: expected a number of seconds from 0, found \"" + *v + "\"",
                       std::nullopt;
            if (s > kMaxSeconds)
                return error = "--seconds: " + *v + " seconds is more than 30 days (at most " +
                               std::to_string(static_cast<long>(kMaxSeconds)) + ")",
                       std::nullopt;
            cl.seconds = s;
        } else if (a == "--input") {
            auto v = value("a file");
            if (!v) return std::nullopt;
            cl.inputFile = *v;
        } else if (a == "--events") {
            auto v = value("a file or -");
            if (!v) return std::nullopt;
            cl.eventsFile = *v;
        } else if (a == "--record") {
            auto v = value("a file");
            if (!v) return std::nullopt;
            cl.recordFile = *v;
        } else if (a == "--screenshot") {
            auto v = value("a file");
            if (!v) return std::nullopt;
            cl.screenshotFile = *v;
        } else if (a == "--at-frame") {
            auto v = value("a frame number");
            if (!v) return std::nullopt;
            long n = 0;
            if (!ParseFrameCount(a, *v, 1, n, error)) return std::nullopt;
            cl.screenshotFrame = n;
        } else if (a == "--window-size") {
            auto v = value("a size WxH");
            if (!v) return std::nullopt;
            // Splits at the first 'x': "540x960" gives "540" and "960". "540x" leaves an empty
            // height and "540x960x2" leaves "960x2", and ParseNumber refuses both. The npos test
            // has to come first, because the substr calls after it rely on a real position.
            auto x = v->find('x');
            int w = 0, h = 0;
            if (x == std::string::npos || !ParseNumber(v->substr(0, x), w) ||
                !ParseNumber(v->substr(x + 1), h) || w < 64 || h < 64 || w > 8192 || h > 8192)
                return error = "--window-size: expected WxH such as 540x960, found \"" + *v + "\"",
                       std::nullopt;
            cl.windowWidth = w;
            cl.windowHeight = h;
        } else if (a == "--scene-scale") {
            auto v = value("a scale from 0.5 to 1 or auto");
            if (!v) return std::nullopt;
            double s = 0;
            if (*v == "auto") {
                // Clearing the value is how "auto" is expressed, so it also undoes a number given
                // earlier on the same line.
                cl.sceneScale.reset();
            } else if (!ParseSeconds(*v, s) || s < 0.5 || s > 1.0) {
                return error = "--scene-scale: expected a scale from 0.5 to 1 or auto, found \"" + *v + "\"",
                       std::nullopt;
            } else {
                cl.sceneScale = static_cast<float>(s);
            }
        } else if (a == "--bench-frames") {
            auto v = value("a number of frames");
            if (!v) return std::nullopt;
            long n = 0;
            if (!ParseFrameCount(a, *v, 1, n, error)) return std::nullopt;
            // The flag says that the option was given; the count has a plain default of 0 and
            // could not say so by itself.
            cl.benchFrames = true;
            cl.benchFrameCount = n;
        } else {
            error = "unknown option \"" + a + "\" (see --help)";
            return std::nullopt;
        }
    }
    // Checked after the loop so that the order of the two options does not matter. The test is
    // whether a skill is present, not its value: novice is 0 and still counts as given.
    if (cl.autoplaySkill && !cl.autoplay) {
        error = "--autoplay-skill is the built-in player's: it needs --autoplay";
        return std::nullopt;
    }
    return cl;
}

}  // namespace Tarvo
