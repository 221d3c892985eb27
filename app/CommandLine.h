#pragma once
// The command line of the game.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Tarvo {

struct CommandLine {
    bool headless = false;
    bool help = false;
    bool checkContent = false;
    bool autoplay = false;
    // The built-in player's skill, 0 (novice) to 1 (expert); without it the player keeps its own
    // fixed pace.
    std::optional<float> autoplaySkill;
    // Seeds the game's random draws and the built-in player's, so a run repeats and runs differ.
    std::optional<std::uint32_t> seed;
    // The floor the run starts on: the save's level is set to it before the game loads.
    std::optional<int> floor;
    // A headless run quits through the ordinary quit once the first level is won or lost.
    bool quitAfterLevel = false;
    bool layoutReport = false;
    bool verbose = false;
    std::string dataDir;
    std::string contentDir;
    std::optional<long> frames;
    std::optional<double> seconds;
    std::string inputFile;
    std::string eventsFile;
    std::string recordFile;
    std::string screenshotFile;
    std::optional<long> screenshotFrame;
    bool gles = false;
    int windowWidth = 540;
    int windowHeight = 960;
    std::optional<int> mapFloor;  // --map N FILE
    std::string mapFile;
    // The 3D picture's share of the window's resolution; without it the window picks one, full
    // while frames keep to 60 a second and lower in steps while they miss.
    std::optional<float> sceneScale;
    bool benchFrames = false;
    long benchFrameCount = 0;
};

// Parses argv. On a bad option returns nothing and sets `error` to one line naming the option.
std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args, std::string& error);
const char* UsageText();

}  // namespace Tarvo
