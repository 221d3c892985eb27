#pragma once
// One run of the game: the data folder, the content, the event stream, the world with its main scene,
// and the frame loop. The headless runner and the window both drive it.

#include <atomic>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "app/CommandLine.h"
#include "app/GameFiles.h"
#include "app/InputRecorder.h"
#include "app/InputScript.h"
#include "platform/core/ContentLibrary.h"
#include "platform/core/DataFolderLock.h"
#include "platform/core/World.h"

namespace Tarvo {

class AutoPlayer;

class GameApp {
public:
    GameApp();
    ~GameApp();

    // Sets everything up and loads the main scene. False with a one-line `error` on a bad option,
    // script or content that cannot load.
    bool Start(const CommandLine& options, std::string& error);
    // One frame of `realDelta` seconds: scripted or automatic input, then the world's frame.
    void Frame(float realDelta);
    // The two halves of Frame, for a window that feeds its own input in between: the frame's input
    // edges are cleared and the script or built-in player feeds theirs; then the world's frame.
    void BeginInput();
    void Step(float realDelta);
    const CommandLine& Options() const { return options; }
    // The application's quit: components hear it (the game saves), then the world goes.
    void Quit();
    // Pause and resume of the application (focus lost, minimised).
    void Pause(bool paused);

    // Runs fixed 1/60 s frames until --frames, --seconds or a quit signal; returns the exit code.
    int RunHeadless();

    eng::World& World() { return *world; }
    eng::ContentLibrary& Content() { return *content; }
    long FramesRun() const { return framesRun; }
    double RealTimeRun() const { return realTime; }

    // Set from signal handlers: the loop quits through the ordinary path at the next frame.
    static std::atomic<bool>& QuitRequested();
    // SIGINT and SIGTERM set QuitRequested while the guard lives. The outermost guard starts with no
    // request; guards inside it (the frame loop's) keep what came before them, such as a signal that
    // arrived while the game was loading.
    class QuitSignals {
    public:
        QuitSignals();
        ~QuitSignals();
    };

private:
    void ApplySettings();
    // --floor: the save's level becomes `floor` before the game reads it.
    bool StartOnFloor(int floor, std::string& error);
    // The running level has been won or lost.
    bool LevelDecided() const;
    bool LockDataFolder(std::string& error);

    CommandLine options;
    // Held for the whole run, released last: no other copy may save here while this one plays.
    eng::DataFolderLock dataFolderLock;
    std::unique_ptr<eng::ContentLibrary> content;
    std::unique_ptr<eng::World> world;  // made with the app and kept to its end: never null
    std::optional<InputScript> script;
    std::unique_ptr<AutoPlayer> autoPlayer;
    std::unique_ptr<InputRecorder> recorder;
    std::ofstream eventsFile;
    int warningSink = 0;
    long framesRun = 0;
    double realTime = 0;
    bool quit = false;
    // The content is read and the main scene about to load: from here on the run ends with a quit.
    bool booted = false;
    bool settingsSubscribed = false;
};

// What follows a headless run's quit (by then the game has saved and its files are written whole).
enum class AfterRun {
    TearDown,     // the world is torn down and the call returns
    ExitProcess,  // the process ends with the exit code at once: the system takes the memory back
                  // faster than tearing the world down object by object gives it back
};

// The headless game as main runs it: the quit signals are caught from before the boot, so one that
// comes while the game is still loading ends it through the ordinary quit, which saves. Returns the
// exit code; 2 with `error` set when the game cannot start.
int RunHeadlessGame(const CommandLine& options, std::string& error, AfterRun after = AfterRun::TearDown);

}  // namespace Tarvo
