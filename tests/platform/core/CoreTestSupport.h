#pragma once
// Shared helpers of the engine core tests: a component that records its hooks, a world fixture and a
// throwaway content folder.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"

namespace coretest {

// Appends "Label:Hook" to `log` for every hook; a test may hang extra work on a hook.
class Recorder : public eng::Component {
public:
    static inline std::vector<std::string>* log = nullptr;

    std::string label;
    eng::Object* peer = nullptr;  // a reference set by content
    std::string loadOnCreate;     // a scene to load additively from OnCreate
    std::function<void(Recorder&)> onCreate, onEnable, onUpdate, onStep, onDisable, onDestroy;
    bool peerSetAtCreate = false;
    int firstFrames = 0, updates = 0, steps = 0, afterUpdates = 0;
    float stepDelta = -1;

    static void Describe(eng::TypeBuilder<Recorder>& b);

    std::string Label() const { return label.empty() ? GetObject().Name() : label; }
    void Note(const char* hook) {
        if (log) log->push_back(Label() + ":" + hook);
    }
    void OnCreate() override {
        peerSetAtCreate = peer != nullptr;
        Note("Create");
        if (!loadOnCreate.empty()) GetWorld().LoadScene(loadOnCreate, eng::LoadMode::Additive);
        if (onCreate) onCreate(*this);
    }
    void OnEnable() override {
        Note("Enable");
        if (onEnable) onEnable(*this);
    }
    void OnFirstFrame() override {
        ++firstFrames;
        Note("FirstFrame");
    }
    void OnPhysicsStep() override {
        ++steps;
        stepDelta = eng::Time::DeltaTime();
        Note("Step");
        if (onStep) onStep(*this);
    }
    void OnUpdate() override {
        ++updates;
        Note("Update");
        if (onUpdate) onUpdate(*this);
    }
    void OnAfterUpdate() override {
        ++afterUpdates;
        Note("AfterUpdate");
    }
    void OnDisable() override {
        Note("Disable");
        if (onDisable) onDisable(*this);
    }
    void OnDestroy() override {
        Note("Destroy");
        if (onDestroy) onDestroy(*this);
    }
};

// A world with a hook log; warnings are captured and kept off the console.
class WorldTest : public ::testing::Test {
protected:
    WorldTest() {
        eng::Log::SetEchoToStderr(false);
        Recorder::log = &log;
        eng::TypeRegistry::RegisterComponent<Recorder>("TestRecorder");
    }
    ~WorldTest() override {
        Recorder::log = nullptr;
        eng::Log::SetEchoToStderr(true);
    }

    Recorder& Add(eng::Object& o, std::string label = {}) {
        auto* r = o.AddComponent<Recorder>();
        r->label = std::move(label);
        return *r;
    }
    // Entries of the log that end in ":hook".
    std::vector<std::string> Only(const std::string& hook) const {
        std::vector<std::string> out;
        for (auto& e : log)
            if (e.size() > hook.size() && e.compare(e.size() - hook.size(), hook.size(), hook) == 0 &&
                e[e.size() - hook.size() - 1] == ':')
                out.push_back(e);
        return out;
    }
    void Frames(int count, float delta = 1.0f / 60.0f) {
        for (int i = 0; i < count; ++i) world.Frame(delta);
    }

    eng::LogCapture capture;
    std::vector<std::string> log;
    eng::World world;
};

// A content folder under the system's temporary folder, removed with the object.
class TempContent {
public:
    TempContent() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tarvo_core_XXXXXX").string();
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        root = mkdtemp(buffer.data());
    }
    ~TempContent() {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    TempContent(const TempContent&) = delete;
    TempContent& operator=(const TempContent&) = delete;

    void Write(const std::string& relative, const std::string& text) const {
        std::filesystem::path p = root / relative;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p) << text;
    }
    std::filesystem::path root;
};

}  // namespace coretest
