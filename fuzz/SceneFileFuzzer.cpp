// The content loader against any scene file. Promises: it never crashes or lets an exception out;
// a file it cannot parse stops its load with a message naming the file; every warning names a file.

#include <cstdint>

#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzContent.h"
#include "platform/core/ContentLibrary.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    eng::Log::SetEchoToStderr(false);
    fuzz::RegisterTypes();
    fuzz::ContentRoot();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::WriteInput("scenes/Fuzz.json", data, size);
    eng::LogCapture log;
    eng::ContentLibrary library(fuzz::ContentRoot());
    std::string error;
    FUZZ_REQUIRE(library.LoadIndex(error), "the shipped scene list: %s", error.c_str());
    {
        eng::World world;
        world.SetContent(&library);
        eng::Scene* scene = library.LoadScene(world, "Fuzz");
        if (!library.FatalError().empty())
            FUZZ_REQUIRE(library.FatalError().find("scenes/Fuzz.json") != std::string::npos,
                         "a parse failure that names no file: \"%s\"", library.FatalError().c_str());
        if (!scene) FUZZ_REQUIRE(!log.Warnings().empty(), "a scene that did not load, and no word why");
        world.Frame(1 / 60.0f);
    }
    fuzz::RequireEveryWarningNamesAFile(log.Messages());
    return 0;
}
