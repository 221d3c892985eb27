#pragma once
// The command line of the game.

#include <optional>
#include <string>
#include <vector>

namespace Tarvo {

struct CommandLine {
    bool headless = false;
    bool help = false;
    bool checkContent = false;
    bool autoplay = false;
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
    bool benchFrames = false;
    long benchFrameCount = 0;
};

// Parses argv. On a bad option returns nothing and sets `error` to one line naming the option.
std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args, std::string& error);
const char* UsageText();

}  // namespace Tarvo
