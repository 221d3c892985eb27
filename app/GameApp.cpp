#include "app/GameApp.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <system_error>
#include <thread>

#include "app/AutoPlayer.h"
#include "kit/GameManager.h"
#include "kit/PlayerSettings.h"
#include "kit/SaveManager.h"
#include "platform/anim/AnimationService.h"
#include "platform/core/EventStream.h"
#include "platform/core/Haptics.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Storage.h"
#include "platform/fx/AudioService.h"

namespace Tarvo {

std::atomic<bool>& GameApp::QuitRequested() {
    static std::atomic<bool> requested{false};
    return requested;
}

// The world first: the window's size, the data folder, the event stream and the input of this run
// are its own.
GameApp::GameApp() : world(std::make_unique<eng::World>()) {}

GameApp::~GameApp() {
    world->MakeCurrent();
    if (booted && !quit) Quit();
    if (settingsSubscribed) Brantik::PlayerSettings::Changed().RemoveKey(this);
    Brantik::SaveManager::SetBackgroundWrites(false);
    if (warningSink) eng::Log::RemoveSink(warningSink);
    // The stream writes into this run's file, which goes before the world's last teardown.
    eng::EventStream::SetWriter({});
    eng::EventStream::SetClock({});
}

bool GameApp::Start(const CommandLine& opts, std::string& error) {
    options = opts;
    world->MakeCurrent();
    // Saves are written off the frame thread; the quit waits for them.
    Brantik::SaveManager::SetBackgroundWrites(true);
    if (!options.dataDir.empty()) eng::Storage::SetDataFolder(options.dataDir);

    if (!options.eventsFile.empty()) {
        if (options.eventsFile == "-") {
            eng::EventStream::SetWriter([](std::string_view line) {
                std::cout << line << '\n' << std::flush;
            });
        } else {
            eventsFile.open(options.eventsFile, std::ios::trunc);
            if (!eventsFile) {
                error = "--events: cannot write " + options.eventsFile;
                return false;
            }
            eng::EventStream::SetWriter([this](std::string_view line) {
                eventsFile << line << '\n' << std::flush;
            });
        }
        warningSink = eng::Log::AddSink([](const eng::LogMessage& m) {
            if (m.level == eng::LogLevel::Warning)
                eng::EventStream::Emit("warning", {{"message", m.text}, {"tag", m.tag}});
        });
    }

    if (!options.inputFile.empty()) {
        script = InputScript::Load(options.inputFile, error);
        if (!script) return false;
    }
    if (!options.recordFile.empty()) {
        recorder = InputRecorder::Open(options.recordFile, error);
        if (!recorder) return false;
    }

    if (!LockDataFolder(error)) return false;
    if (options.floor && !StartOnFloor(*options.floor, error)) return false;
    // Before anything is loaded: the first draws of a run come from the seed.
    if (options.seed) eng::Random::Seed(static_cast<std::int32_t>(*options.seed));
    // The world's generator is made now, not at the first draw in the middle of a level.
    eng::Random::GetState();

    content = std::make_unique<eng::ContentLibrary>(options.contentDir.empty() ? DefaultContentFolder()
                                                                               : options.contentDir);
    if (!content->LoadIndex(error)) return false;
    if (content->SceneList().empty()) {
        error = (content->Root() / "scenes.json").string() + ": /scenes: the scene list is empty";
        return false;
    }
    // Read while the first scenes build: the first objects that animate or play want them whole.
    eng::AnimationService::Preload(content->Root() / "animation");
    eng::AudioService::Preload(content->Root() / "sounds");

    booted = true;
    world->SetContent(content.get());
    eng::EventStream::SetClock([this] {
        eng::EventStamp stamp;
        stamp.frame = world->TimeData().frameCount;
        stamp.gameTime = world->TimeData().gameTime;
        stamp.realTime = world->TimeData().realTime;
        stamp.timeScale = world->TimeData().EffectiveTimeScale();
        return stamp;
    });
    // The player's settings drive the mixer's buses and the haptics, now and whenever they change.
    Brantik::PlayerSettings::Changed().Add(this, [this] { ApplySettings(); });
    settingsSubscribed = true;
    Brantik::PlayerSettings::Load();
    if (options.autoplay) {
        std::optional<AutoPlayerSkill> skill;
        if (options.autoplaySkill) skill = AutoPlayerSkill::At(*options.autoplaySkill);
        autoPlayer =
            std::make_unique<AutoPlayer>(*world, skill, options.seed.value_or(AutoPlayer::kDefaultSeed));
    }

    // The main scene is the first of the scene list.
    world->LoadScene(content->SceneNameAt(0), eng::LoadMode::Single);
    world->FlushEndOfFrame();
    if (!content->FatalError().empty()) {
        error = content->FatalError();
        return false;
    }
    if (world->Scenes().empty()) {
        error = "the main scene \"" + content->SceneNameAt(0) + "\" could not be loaded";
        return false;
    }
    return true;
}

bool GameApp::LockDataFolder(std::string& error) {
    const std::filesystem::path folder = eng::Storage::DataFolder();
    std::error_code ec;
    if (std::filesystem::exists(folder, ec) && !std::filesystem::is_directory(folder, ec)) {
        error = "the data folder " + folder.string() + " is not a folder";
        return false;
    }
    // A second copy on the same folder would save over this one's progress (or this one over its):
    // it stops here with a message rather than play a game it cannot keep.
    std::string message;
    switch (dataFolderLock.Acquire(folder, message)) {
        case eng::DataFolderLock::Outcome::Locked:
            return true;
        case eng::DataFolderLock::Outcome::HeldByAnother:
            error = message;
            return false;
        case eng::DataFolderLock::Outcome::Unlockable:
            eng::Log::Warning("storage", message);
            return true;
    }
    return true;
}

bool GameApp::StartOnFloor(int floor, std::string& error) {
    // Written before the game reads the save, and written now: a save that cannot be written would
    // start the run on another floor than asked.
    std::optional<Brantik::GameData> save = Brantik::SaveManager::LoadGame();
    if (!save) save = Brantik::GameData{};
    save->level = floor;
    Brantik::SaveManager::currentSave() = *save;
    Brantik::SaveManager::SetBackgroundWrites(false);
    bool saved = Brantik::SaveManager::SaveGame();
    Brantik::SaveManager::SetBackgroundWrites(true);
    if (!saved)
        error = "--floor: the save " + Brantik::SaveManager::SavePath().string() +
                " cannot be written, so the run cannot start on floor " + std::to_string(floor);
    return saved;
}

bool GameApp::LevelDecided() const {
    const Brantik::GameManager* manager = Brantik::GameManager::Current();
    return manager && manager->LevelHasEnded();
}

void GameApp::Frame(float realDelta) {
    BeginInput();
    Step(realDelta);
}

void GameApp::BeginInput() {
    world->MakeCurrent();
    eng::Input::BeginFrame();
    if (script) script->Feed(realTime);
    if (autoPlayer) autoPlayer->Feed();
}

void GameApp::Step(float realDelta) {
    world->MakeCurrent();
    // Every source has fed this frame's input by now; the recording is what the game reads.
    if (recorder) recorder->Capture(realTime);
    // M is the sound setting, from the window's keyboard or a script alike.
    if (eng::Input::KeyDown(eng::Key::M))
        Brantik::PlayerSettings::SetSound(!Brantik::PlayerSettings::Current().sound);
    world->Frame(realDelta);
    Brantik::SaveManager::ReportFinishedWrites();
    realTime += realDelta;
    ++framesRun;
}

void GameApp::ApplySettings() {
    const Brantik::PlayerSettingsData& s = Brantik::PlayerSettings::Current();
    eng::AudioMixer& mixer = eng::AudioService::Of(*world).Mixer();
    mixer.SetBusMuted(eng::AudioBus::Effects, !s.sound);
    mixer.SetBusMuted(eng::AudioBus::Music, !s.music);
    eng::Haptics::SetEnabled(s.vibration);
}

void GameApp::Pause(bool paused) {
    world->MakeCurrent();
    world->NotifyApplicationPause(paused);
}

void GameApp::Quit() {
    if (quit || !booted) return;
    quit = true;
    world->MakeCurrent();
    world->NotifyApplicationQuit();
    Brantik::SaveManager::WaitForWrites();
    if (recorder && !recorder->Close())
        eng::Log::Warning("input", "the recording " + recorder->Path() + " could not be written whole");
    if (eng::EventStream::Enabled()) eng::EventStream::Emit("quit");
}

namespace {
void OnSignal(int) {
    GameApp::QuitRequested() = true;
}
int quitSignalGuards = 0;
}  // namespace

GameApp::QuitSignals::QuitSignals() {
    if (quitSignalGuards++ > 0) return;
    QuitRequested() = false;
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
}

GameApp::QuitSignals::~QuitSignals() {
    if (--quitSignalGuards > 0) return;
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
}

int RunHeadlessGame(const CommandLine& options, std::string& error, AfterRun after) {
    GameApp::QuitSignals signals;
    auto app = std::make_unique<GameApp>();
    if (!app->Start(options, error)) return 2;
    int code = app->RunHeadless();
    if (after == AfterRun::ExitProcess) {
        std::cout.flush();
        std::fflush(nullptr);
        std::_Exit(code);
    }
    return code;
}

int GameApp::RunHeadless() {
    QuitSignals signals;
    constexpr float kFrame = 1.0f / 60.0f;
    // A bounded run goes as fast as it can; an open-ended one keeps to the wall clock, for watching.
    bool paced = !options.frames && !options.seconds;
    auto start = std::chrono::steady_clock::now();
    while (!QuitRequested()) {
        if (options.frames && framesRun >= *options.frames) break;
        if (options.seconds && realTime + 1e-9 >= *options.seconds) break;
        Frame(kFrame);
        if (options.quitAfterLevel && LevelDecided()) break;
        if (paced) std::this_thread::sleep_until(start + std::chrono::duration<double>(realTime));
    }
    Quit();
    return 0;
}

}  // namespace Tarvo
