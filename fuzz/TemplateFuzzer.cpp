// The content loader against any template file, copied into a scene as the game does. Promises: it
// never crashes or lets an exception out; a template it cannot read says why, naming the file; every
// warning names a file.

#include <cstdint>

#include <nlohmann/json.hpp>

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
    fuzz::WriteInput("templates/Fuzz.json", data, size);
    eng::LogCapture log;
    // A library of its own each time: templates are cached by name.
    eng::ContentLibrary library(fuzz::ContentRoot());
    std::string error;
    FUZZ_REQUIRE(library.LoadIndex(error), "the shipped scene list: %s", error.c_str());
    {
        eng::World world;
        world.SetContent(&library);
        world.CreateScene("Fuzz");
        const nlohmann::json* tree = library.FindTemplate("Fuzz", error);
        if (!tree) {
            FUZZ_REQUIRE(error.find("templates/Fuzz.json") != std::string::npos,
                         "a template that cannot be read, without its file: \"%s\"", error.c_str());
        } else {
            library.Instantiate(world, "Fuzz", nullptr);
            library.Instantiate(world, "Fuzz", nullptr);
            world.Frame(1 / 60.0f);
        }
    }
    fuzz::RequireEveryWarningNamesAFile(log.Messages());
    return 0;
}
