// A recording played back through the script reader gives the game the same input, frame by frame:
// taps within one frame, drags, lifts after a drag, a new touch in the frame of a lift, and keys.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/InputRecorder.h"
#include "app/InputScript.h"
#include "platform/core/Input.h"
#include "platform/core/World.h"

namespace Tarvo {
namespace {

namespace fs = std::filesystem;

// What the game can read of the input in one frame.
struct Seen {
    bool down, held, up;
    float x, y;
    bool r, t, e, m;
    bool operator==(const Seen&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Seen& s) {
    return out << "down " << s.down << " held " << s.held << " up " << s.up << " at " << s.x << "," << s.y
               << " keys " << s.r << s.t << s.e << s.m;
}
Seen Read() {
    eng::Vec3 p = eng::Input::PointerPosition();
    return {eng::Input::PointerDown(),
            eng::Input::PointerHeld(),
            eng::Input::PointerUp(),
            p.x,
            p.y,
            eng::Input::KeyDown(eng::Key::R),
            eng::Input::KeyDown(eng::Key::T),
            eng::Input::KeyDown(eng::Key::E),
            eng::Input::KeyDown(eng::Key::M)};
}

// One source feeding: 'd' down, 'v' move, 'u' up, or a key letter.
struct Feed {
    char what;
    float x = 0, y = 0;
};

TEST(InputRecorderTest, PlayingARecordingBackGivesTheGameTheSameInputEachFrame) {
    const std::vector<std::vector<Feed>> frames = {
        {},
        {{'d', 100, 200}},                   // a touch
        {{'v', 110.5f, 190.25f}},            // dragged
        {{'v', 120, 180}, {'v', 130, 170}},  // dragged twice in one frame
        {},                                  // held still
        {{'v', 140, 160}, {'u'}},            // lifted after a last drag
        {{'v', 900, 900}},                   // a hover: the game does not see it as a drag
        {{'d', 300, 400}, {'u'}},            // a tap within one frame: the lift shows next frame
        {{'d', 500, 600}},                   // a new touch in the frame of that lift
        {{'R'}, {'T'}},                      // keys, held touch
        {{'u'}, {'E'}, {'M'}},
        {{'d', 1, 2}, {'u'}, {'d', 3, 4}},  // down, up, down in one frame: one touch
        {},
        {{'u'}},
    };
    // Uneven frame times, as in a window.
    std::vector<double> times;
    double t = 0;
    for (size_t i = 0; i < frames.size(); ++i, t += (i % 3 == 0 ? 1.0 / 60 : 1.0 / 144)) times.push_back(t);

    fs::path file = fs::temp_directory_path() / ("tarvo-record-" + std::to_string(::getpid()) + ".txt");
    std::string error;
    std::vector<Seen> original;
    eng::World world;  // its input starts released
    {
        auto recorder = InputRecorder::Open(file.string(), error);
        ASSERT_TRUE(recorder) << error;
        for (size_t i = 0; i < frames.size(); ++i) {
            eng::Input::BeginFrame();
            for (const Feed& f : frames[i]) {
                switch (f.what) {
                    case 'd':
                        eng::Input::FeedPointerDown(f.x, f.y);
                        break;
                    case 'v':
                        eng::Input::FeedPointerMove(f.x, f.y);
                        break;
                    case 'u':
                        eng::Input::FeedPointerUp();
                        break;
                    case 'R':
                        eng::Input::FeedKey(eng::Key::R);
                        break;
                    case 'T':
                        eng::Input::FeedKey(eng::Key::T);
                        break;
                    case 'E':
                        eng::Input::FeedKey(eng::Key::E);
                        break;
                    case 'M':
                        eng::Input::FeedKey(eng::Key::M);
                        break;
                }
            }
            recorder->Capture(times[i]);
            original.push_back(Read());
        }
        EXPECT_TRUE(recorder->Close());
    }

    auto script = InputScript::Load(file.string(), error);
    ASSERT_TRUE(script) << error;
    eng::Input::Reset();
    for (size_t i = 0; i < frames.size(); ++i) {
        eng::Input::BeginFrame();
        script->Feed(times[i]);
        Seen replayed = Read();
        // Between touches the position is what the last touch left, whatever hovered since.
        if (!original[i].held && !original[i].up) replayed.x = original[i].x, replayed.y = original[i].y;
        EXPECT_EQ(replayed, original[i]) << "frame " << i;
    }
    EXPECT_TRUE(script->Finished());

    // The file is readable as a bug report: one event a line with its time.
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("0.006944 down 100 200\n"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find(" key M\n"), std::string::npos) << text.str();
    fs::remove(file);
}

TEST(InputRecorderTest, AFileThatCannotBeWrittenIsAnErrorNamingIt) {
    std::string error;
    EXPECT_FALSE(InputRecorder::Open("/nonexistent-folder/rec.txt", error));
    EXPECT_NE(error.find("/nonexistent-folder/rec.txt"), std::string::npos) << error;
}

}  // namespace
}  // namespace Tarvo
