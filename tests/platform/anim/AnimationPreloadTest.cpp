// The animation folder read ahead on a thread of its own (AnimationService::Preload): the service that
// takes it has what a load of its own would have, and its problems are logged when it takes it.

#include <gtest/gtest.h>

#include <unistd.h>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/anim/AnimationService.h"
#include "platform/core/ContentLibrary.h"
#include "platform/core/Log.h"

namespace eng {
namespace {

// A temporary directory that lasts as long as the object and is removed with its contents.
class ContentFolder {
public:
    ContentFolder() {
        // The process id separates test processes running at once, and the counter separates
        // folders made within one process.
        static std::atomic<int> counter{0};
        root = std::filesystem::temp_directory_path() /
               ("tarvo_preload_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    }
    ~ContentFolder() {
        // This overload reports a failed removal through the error code; an exception leaving the
        // destructor would end the program.
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    void Write(const std::string& relative, const std::string& text) {
        std::filesystem::path file = root / relative;
        std::filesystem::create_directories(file.parent_path());
        // The temporary stream closes at the end of the statement, so the text is in the file
        // before a reader can be started.
        std::ofstream(file) << text;
    }
    std::filesystem::path root;
};

TEST(AnimationPreload, TheServiceTakesThePreloadedFolderAndReportsItsProblemsThen) {
    ContentFolder folder;
    folder.Write("animation/clips/Pose.json",
                 R"({"length": 1, "tracks": {"Bone": {"rotation": [{"t": 0, "euler": [0, 90, 0]}]}}})");
    // Odd still loads but costs a warning, while Broken stops in the middle and gives no clip.
    // Together they make the two expected problems.
    folder.Write("animation/clips/Odd.json", R"({"length": 1, "speed": 2, "tracks": {}})");
    folder.Write("animation/clips/Broken.json", R"({"length": )");
    Log::SetEchoToStderr(false);

    // The reference: the same folder loaded directly. The inner scope ends this capture before the
    // next one starts.
    std::vector<std::string> direct;
    {
        LogCapture log;
        AnimLibrary library;
        library.LoadFolder(folder.root / "animation");
        direct = log.Warnings();
    }
    ASSERT_EQ(direct.size(), 2u);

    LogCapture log;
    AnimationService::Preload(folder.root / "animation");
    // The world is given a pointer to this object, so it is declared first and destroyed after the
    // world.
    ContentLibrary content(folder.root);
    World world;
    world.SetContent(&content);
    EXPECT_TRUE(log.Warnings().empty()) << "held until the service takes the folder";
    AnimLibrary& library = AnimationService::Of(world).Library();
    // Equality covers text and order, so preloading must report just what the direct load did.
    EXPECT_EQ(log.Warnings(), direct);
    ASSERT_NE(library.FindClip("Pose"), nullptr);
    EXPECT_NE(library.FindClip("Odd"), nullptr);
    EXPECT_EQ(library.FindClip("Broken"), nullptr);
    EXPECT_EQ(library.Problems(), 2);
    Log::SetEchoToStderr(true);
}

}  // namespace
}  // namespace eng
