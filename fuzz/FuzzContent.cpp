/*
 * Prepares what the content fuzzers load: types that cover the loader's kinds of setting, and a
 * temporary copy of the shipped content. RegisterTypes has to run before content that uses these
 * types is read. The first ContentRoot call builds the folder, which the whole process then
 * shares. WriteInput replaces one file in it, and after the load RequireEveryWarningNamesAFile
 * checks the captured log. A check that fails aborts the run through FUZZ_REQUIRE.
 */
#include "fuzz/FuzzContent.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <system_error>

#include "fuzz/FuzzCheck.h"
#include "platform/core/Component.h"
#include "platform/core/Log.h"
#include "platform/core/Math.h"
#include "platform/core/RegisterTypes.h"
#include "platform/core/TypeRegistry.h"

namespace fuzz {
enum class FuzzKind { First, Second, Third };
}  // namespace fuzz

// Names follow the enumerators' order, so a value is the index of its name: Second is 1, and
// names[1] is "Second".
template <>
struct eng::EnumNames<fuzz::FuzzKind> {
    static constexpr const char* names[] = {"First", "Second", "Third"};
};

namespace fuzz {

namespace fs = std::filesystem;

namespace {

// A setting of every kind the loader reads.
struct FuzzRecord {
    int count = 0;
    float weight = 0;
    std::string label;
    static void Describe(eng::TypeBuilder<FuzzRecord>& t) {
        t.Field("count", &FuzzRecord::count)
            .Field("weight", &FuzzRecord::weight)
            .Field("label", &FuzzRecord::label);
    }
};

class FuzzSettings : public eng::Asset {
public:
    int level = 0;
    FuzzSettings* next = nullptr;
    static void Describe(eng::TypeBuilder<FuzzSettings>& t) {
        t.Field("level", &FuzzSettings::level).Field("next", &FuzzSettings::next);
    }
};

// Plain values, references, lists and a call list each have a field here. A new kind of setting
// needs both a member and a line in Describe before inputs can reach it.
class FuzzComponent : public eng::Component {
public:
    bool flag = false;
    int whole = 0;
    std::int64_t wide = 0;
    std::uint32_t bits = 0;
    float number = 0;
    double precise = 0;
    std::string text;
    eng::Vec3 place;
    eng::Quat turn;
    eng::Color tint;
    eng::LayerMask layers;
    FuzzKind kind = FuzzKind::First;
    eng::TemplateRef copy;
    eng::Object* target = nullptr;
    FuzzComponent* peer = nullptr;
    FuzzSettings* settings = nullptr;
    eng::CallList calls;
    std::vector<int> list;
    std::vector<FuzzRecord> records;
    std::vector<eng::Object*> targets;
    // Gives a call list a method to name; it is empty, so running it changes nothing.
    void Ping() {}
    static void Describe(eng::TypeBuilder<FuzzComponent>& t) {
        t.Field("flag", &FuzzComponent::flag)
            .Field("whole", &FuzzComponent::whole)
            .Field("wide", &FuzzComponent::wide)
            .Field("bits", &FuzzComponent::bits)
            .Field("number", &FuzzComponent::number)
            .Field("precise", &FuzzComponent::precise)
            .Field("text", &FuzzComponent::text)
            .Field("place", &FuzzComponent::place)
            .Field("turn", &FuzzComponent::turn)
            .Field("tint", &FuzzComponent::tint)
            .Field("layers", &FuzzComponent::layers)
            .Field("kind", &FuzzComponent::kind)
            .Field("copy", &FuzzComponent::copy)
            .Field("target", &FuzzComponent::target)
            .Field("peer", &FuzzComponent::peer)
            .Field("settings", &FuzzComponent::settings)
            .Field("calls", &FuzzComponent::calls)
            .Field("list", &FuzzComponent::list)
            .Field("records", &FuzzComponent::records)
            .Field("targets", &FuzzComponent::targets)
            .Method("Ping", &FuzzComponent::Ping);
    }
};

}  // namespace

void RegisterTypes() {
    eng::core::RegisterTypes();
    eng::TypeRegistry::RegisterRecord<FuzzRecord>("FuzzRecord");
    eng::TypeRegistry::RegisterAsset<FuzzSettings>("FuzzSettings");
    eng::TypeRegistry::RegisterComponent<FuzzComponent>("Fuzz");
}

namespace {

fs::path ShippedContent() {
    // An unset or empty TARVO_CONTENT falls back to the content folder of the source tree.
    if (const char* env = std::getenv("TARVO_CONTENT"); env && *env) return env;
    return TARVO_SOURCE_DIR "/content";
}

struct Folder {
    Folder() {
        std::string pattern = (fs::temp_directory_path() / "tarvo-fuzz-XXXXXX").string();
        // mkdtemp writes the chosen name over the X's in place, so the pattern has to be a
        // writable string and becomes root only afterwards.
        FUZZ_REQUIRE(::mkdtemp(pattern.data()) != nullptr, "no temporary folder");
        root = pattern;
        const fs::path shipped = ShippedContent();
        for (const char* part : {"scenes.json", "layers.json", "templates", "assets"})
            fs::copy(shipped / part, root / part, fs::copy_options::recursive);
        // The shipped scenes are not copied: this folder starts empty and receives the scene
        // inputs.
        fs::create_directories(root / "scenes");
    }
    ~Folder() {
        // With an error_code, remove_all reports a file system error instead of throwing it out of
        // the destructor.
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    fs::path root;
};

}  // namespace

const fs::path& ContentRoot() {
    static Folder folder;
    return folder.root;
}

void WriteInput(const fs::path& relative, const std::uint8_t* data, std::size_t size) {
    // Truncating drops the tail of a longer earlier input; binary mode keeps the bytes as they
    // came.
    std::ofstream out(ContentRoot() / relative, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    FUZZ_REQUIRE(out.good(), "cannot write the input");
}

void RequireEveryWarningNamesAFile(const std::vector<eng::LogMessage>& messages) {
    for (const eng::LogMessage& m : messages) {
        if (m.level != eng::LogLevel::Warning || m.tag != "content") continue;
        const std::string& w = m.text;
        // The first ": " has to follow ".json" directly. In "scenes/Fuzz.json: bad" the colon is
        // at 16 and ".json" at 11, which is 16 - 5.
        const auto colon = w.find(": ");
        FUZZ_REQUIRE(colon != std::string::npos && w.rfind(".json", colon) == colon - 5,
                     "a content warning that names no file: \"%s\"", w.c_str());
    }
}

}  // namespace fuzz
