/*
 * Checks the way from a JSON recipe to samples: reading the recipe, synthesizing its layers, and
 * the library that loads recipe files and makes their clips. Sounds are judged by measures that
 * need no stored reference: zero crossings for pitch, RMS for loudness, and the mean step between
 * samples for brightness. Bad fields must give a warning and still a usable clip, while text that
 * does not parse gives none. The shipped recipes are then loaded and measured, and the library
 * tests work on recipes written to a temporary folder.
 */
#include "platform/audio/SynthRecipe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "platform/audio/AudioClipLibrary.h"
#include "platform/core/Log.h"

namespace eng {
namespace {

// The text must be well-formed JSON, since the parser throws otherwise; wrong fields come out as
// warnings that start with `where`.
SynthRecipe Parse(const char* text, std::string_view where = "test.json") {
    return ReadSynthRecipe(nlohmann::json::parse(text), where);
}

// Counts sign changes, two for each cycle, so a tone of f Hz gives 2 * f * t crossings in t
// seconds. Zero counts as not negative, so silence adds none.
int ZeroCrossings(std::span<const float> s, int from, int to) {
    int n = 0;
    for (int i = from + 1; i < to; ++i) n += (s[size_t(i - 1)] < 0) != (s[size_t(i)] < 0);
    return n;
}

float Rms(std::span<const float> s, int from, int to) {
    double sum = 0;
    for (int i = from; i < to; ++i) sum += double(s[size_t(i)]) * s[size_t(i)];
    // The max keeps an empty range from dividing by zero; it gives 0.
    return float(std::sqrt(sum / std::max(1, to - from)));
}

// Mean size of the step between neighbouring samples: large for bright sounds, small for dull ones.
float Roughness(std::span<const float> s) {
    // Grows with loudness as well as brightness, so clips of different levels must be divided by
    // their RMS before they are compared. The span may not be empty.
    double sum = 0;
    for (size_t i = 1; i < s.size(); ++i) sum += std::abs(s[i] - s[i - 1]);
    return float(sum / double(s.size()));
}

TEST(SynthWaves, EveryOscillatorRunsAtItsFrequency) {
    for (const char* wave : {"sine", "square", "saw", "triangle"}) {
        std::string text = std::string(R"({"length": 1, "layers": [{"wave": ")") + wave +
                           R"(", "frequency": 440, "envelope": {"attack": 0, "release": 0}}]})";
        LogCapture log;
        AudioClip clip = Synthesize(ReadSynthRecipe(nlohmann::json::parse(text), "t"), wave);
        EXPECT_TRUE(log.Warnings().empty()) << wave;
        EXPECT_EQ(clip.SampleCount(), kAudioSampleRate);
        // Half a second at 440 Hz is 220 cycles, so 440 crossings.
        EXPECT_NEAR(ZeroCrossings(clip.Samples(), 0, kAudioSampleRate / 2), 440, 3) << wave;
    }
}

TEST(SynthWaves, ExponentialSweepPassesTheMiddleAtTheGeometricMean) {
    AudioClip clip = Synthesize(
        Parse(R"({"length": 1, "layers": [{"wave": "sine", "frequency": {"from": 200, "to": 800}}]})"),
        "sweep");
    // Around the middle the frequency is 400 Hz: about 80 crossings in 0.1 s.
    EXPECT_NEAR(ZeroCrossings(clip.Samples(), 21600, 26400), 80, 4);
    // In the first 0.1 s the sweep only climbs from 200 to 200 * 4^0.1, about 230 Hz, which makes
    // some 43 crossings.
    EXPECT_LT(ZeroCrossings(clip.Samples(), 0, 4800), 50);
    AudioClip linear = Synthesize(
        Parse(
            R"({"length": 1, "layers": [{"wave": "sine", "frequency": {"from": 200, "to": 800, "curve": "linear"}}]})"),
        "sweep");
    // A linear sweep passes the middle at the plain mean, (200 + 800) / 2 = 500 Hz, so the same
    // window holds 100 crossings. This tells the two curves apart.
    EXPECT_NEAR(ZeroCrossings(linear.Samples(), 21600, 26400), 100, 4);
}

TEST(SynthEnvelope, AttackDecaySustainRelease) {
    // Attack, decay, sustain level and release. In a layer of 1 s the level reaches 1 at 0.1 s,
    // holds 0.5 from 0.2 s, and the release begins at 1 - 0.2 = 0.8 s.
    Envelope e{0.1f, 0.1f, 0.5f, 0.2f};
    struct Case {
        float t, level;
    };
    for (Case c : {Case{0, 0}, Case{0.05f, 0.5f}, Case{0.1f, 1}, Case{0.2f, 0.5f}, Case{0.5f, 0.5f},
                   Case{0.8f, 0.5f}, Case{0.999f, 0.0f}, Case{1.0f, 0}, Case{-0.1f, 0}}) {
        EXPECT_NEAR(e.At(c.t, 1.0f), c.level, 0.01f) << "at " << c.t;
    }
    // Halfway through the decay a straight line from 1 to 0.5 would be at 0.75, so the curve must
    // lie below that.
    EXPECT_LT(e.At(0.15f, 1.0f), 0.75f) << "the decay falls fast first";
    EXPECT_GT(e.At(0.15f, 1.0f), 0.5f);
    // A layer shorter than attack + decay releases from where it got to.
    EXPECT_LT(Envelope({0.5f, 0, 1, 0.1f}).At(0.15f, 0.2f), 0.3f);
}

TEST(SynthFilter, LowPassDullsAndHighPassBrightensNoise) {
    // The filter text goes inside the layer object right after the wave, so it has to begin with a
    // comma.
    auto render = [](const char* filter) {
        std::string text =
            std::string(R"({"length": 0.5, "normalize": 0, "layers": [{"wave": "noise")") + filter + "}]}";
        LogCapture log;
        AudioClip clip = Synthesize(ReadSynthRecipe(nlohmann::json::parse(text), "t"), "n");
        EXPECT_TRUE(log.Warnings().empty()) << filter;
        // Dividing by the RMS takes out the level a filter removes, so the result compares
        // brightness alone.
        return Roughness(clip.Samples()) / Rms(clip.Samples(), 0, clip.SampleCount());
    };
    float raw = render("");
    float low = render(R"(, "filter": {"type": "lowpass", "cutoff": 300})");
    float high = render(R"(, "filter": {"type": "highpass", "cutoff": 8000})");
    float band = render(R"(, "filter": {"type": "bandpass", "cutoff": {"from": 300, "to": 3000}})");
    EXPECT_LT(low, raw * 0.2f);
    EXPECT_GT(high, raw);
    EXPECT_LT(band, raw * 0.7f);
}

TEST(SynthRecipe, LoopRecipesJoinWithoutASeam) {
    // No attack and no release, because an envelope that brought both ends to zero would hide a
    // seam. The low cutoff keeps neighbouring samples close, so a jump at the join would stand
    // out.
    AudioClip clip = Synthesize(Parse(R"({"length": 1, "loop": true, "layers": [
        {"wave": "noise", "filter": {"type": "lowpass", "cutoff": 200},
         "envelope": {"attack": 0, "release": 0}}]})"),
                                "loop");
    ASSERT_TRUE(clip.IsLoop());
    auto s = clip.Samples();
    float seam = std::abs(s.front() - s.back());
    EXPECT_LT(seam, 3 * Roughness(s)) << "the jump from the end to the start is like any other step";
    AudioClip once = Synthesize(Parse(R"({"length": 1, "layers": [{"wave": "noise"}]})"), "once");
    EXPECT_FALSE(once.IsLoop());
    EXPECT_EQ(once.Samples().back(), 0.0f) << "a clip played once fades out at its end";
}

TEST(SynthRecipe, SameRecipeSameSamplesOtherSeedOthers) {
    // Noise and the spread of the repeats are both random, so the seed has to settle both.
    const char* text = R"({"seed": 4, "layers": [{"wave": "noise", "repeat": {"count": 5, "spread": 0.2}}]})";
    AudioClip a = Synthesize(Parse(text), "a"), b = Synthesize(Parse(text), "b");
    EXPECT_TRUE(std::equal(a.Samples().begin(), a.Samples().end(), b.Samples().begin()));
    SynthRecipe other = Parse(text);
    // Only the seed changes after the same text is parsed, so any difference in the samples comes
    // from it.
    other.seed = 5;
    AudioClip c = Synthesize(other, "c");
    EXPECT_FALSE(std::equal(a.Samples().begin(), a.Samples().end(), c.Samples().begin()));
}

TEST(SynthRecipe, BadFieldsWarnWithTheFileAndPath) {
    struct Case {
        const char* json;
        const char* warning;
    };
    // Each recipe has exactly one wrong field, and the expected text is only a part of the
    // warning. An empty layer is valid, which lets the length and loop cases stand alone.
    const Case cases[] = {
        {R"({"layers": [{"wave": "sinus"}]})", "sounds/x.json: /layers/0/wave: expected sine, square"},
        {R"({"layers": [{"frequency": "high"}]})", "/layers/0/frequency: expected a number or"},
        {R"({"layers": [{"frequency": {"from": 100, "to": 99999}}]})",
         "/layers/0/frequency/to: expected 1..20000"},
        {R"({"layers": [{"envelope": {"sustain": 2}}]})", "/layers/0/envelope/sustain: expected 0..1"},
        {R"({"layers": [{"filter": {"type": "notch", "cutoff": 100}}]})",
         "/layers/0/filter/type: expected lowpass"},
        {R"({"layers": [{"repeat": {"count": 0}}]})", "/layers/0/repeat/count: expected a whole number"},
        {R"({"length": -1, "layers": [{}]})", "/length: expected 0.01..10"},
        {R"({"loop": "yes", "layers": [{}]})", "/loop: expected true or false"},
        {R"({"layers": [{"volum": 1}]})", "/layers/0/volum: unknown field"},
        {R"({"layers": []})", "/layers: expected a list of at least one layer"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        SynthRecipe r = Parse(c.json, "sounds/x.json");
        auto warnings = log.Warnings();
        // Exactly one warning: a wrong field may not set off others. It is an ASSERT because the
        // next line reads the first entry.
        ASSERT_EQ(warnings.size(), 1u) << c.json;
        EXPECT_NE(warnings[0].find(c.warning), std::string::npos) << warnings[0];
        // Whatever was wrong, the recipe still makes a clip of a sane length.
        AudioClip clip = Synthesize(r, "x");
        EXPECT_GT(clip.Length(), 0.0f);
        // The same bounds as the length field's own range, so the refused length of -1 must have
        // been replaced.
        EXPECT_LE(clip.Length(), 10.0f);
    }
}

// ---- The shipped sounds ----

std::filesystem::path SoundsFolder() {
    return std::filesystem::path(TARVO_SOURCE_DIR) / "content" / "sounds";
}

TEST(ShippedSounds, EveryRecipeLoadsCleanAndSoundsLikeItsKind) {
    // Set up before the library so that warnings from loading are caught.
    LogCapture log;
    AudioClipLibrary library;
    int made = library.LoadFolder(SoundsFolder());
    EXPECT_TRUE(log.Warnings().empty()) << log.Warnings().front();
    // Every recipe counted as loaded has a name of its own; two sharing one would make the numbers
    // differ.
    EXPECT_EQ(made, int(library.Names().size()));

    struct Expect {
        const char* name;
        float minLength, maxLength;
        bool loop;
    };
    const Expect expected[] = {
        {"shot", 0.1f, 1.0f, false},        {"shot2", 0.1f, 1.0f, false},
        {"shot3", 0.1f, 1.0f, false},       {"explosion", 1.5f, 4.0f, false},
        {"glass_break", 0.4f, 2.0f, false}, {"chair_roll", 1.0f, 4.0f, true},
        {"tap", 0.01f, 0.15f, false},       {"coin", 0.2f, 0.8f, false},
        {"whoosh", 0.3f, 1.2f, false},
    };
    for (const Expect& e : expected) {
        const AudioClip* clip = library.Get(e.name);
        ASSERT_NE(clip, nullptr) << e.name;
        EXPECT_EQ(clip->Name(), e.name);
        EXPECT_GE(clip->Length(), e.minLength) << e.name;
        EXPECT_LE(clip->Length(), e.maxLength) << e.name;
        EXPECT_EQ(clip->IsLoop(), e.loop) << e.name;
        float peak = 0;
        for (float s : clip->Samples()) peak = std::max(peak, std::abs(s));
        // The lower bound catches a near-silent recipe, the upper one samples beyond full scale.
        // The RMS check below also refuses a clip that is one spike in silence.
        EXPECT_GT(peak, 0.3f) << e.name;
        EXPECT_LE(peak, 1.0f) << e.name;
        EXPECT_GT(Rms(clip->Samples(), 0, clip->SampleCount()), 0.01f) << e.name;
    }
    // Percussive sounds are loudest at their start; the rolling loop is steady.
    for (const char* name : {"shot", "explosion", "tap"}) {
        const AudioClip* clip = library.Get(name);
        int n = clip->SampleCount();
        // Compares the first quarter with the last, which must be at least three times quieter.
        EXPECT_GT(Rms(clip->Samples(), 0, n / 4), 3 * Rms(clip->Samples(), 3 * n / 4, n)) << name;
    }
    const AudioClip* roll = library.Get("chair_roll");
    int n = roll->SampleCount();
    float first = Rms(roll->Samples(), 0, n / 2), second = Rms(roll->Samples(), n / 2, n);
    // Both halves must be about equally loud, or the loop would be heard to pulse each time it
    // comes round.
    EXPECT_NEAR(first / second, 1.0f, 0.3f);
    // The random shot sounds differ.
    EXPECT_NE(library.Get("shot")->SampleCount(), library.Get("shot2")->SampleCount());

    // For listening: TARVO_WRITE_SOUNDS=folder writes every clip there as a WAV file.
    if (const char* out = std::getenv("TARVO_WRITE_SOUNDS")) {
        for (const std::string& name : library.Names())
            EXPECT_TRUE(WriteWav(*library.Get(name), std::filesystem::path(out) / (name + ".wav"))) << name;
    }
}

// ---- The library ----

struct TempFolder {
    std::filesystem::path path;
    TempFolder() {
        // The test's name keeps tests of one run apart. It comes from the running test, so a
        // TempFolder can only be made inside one.
        path = std::filesystem::temp_directory_path() /
               ("tarvo_sounds_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears whatever an earlier run that was cut short left under the same name.
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    // Runs on an early return from a failed ASSERT as well. Declare the folder before the library,
    // so that the library is gone before its files are.
    ~TempFolder() { std::filesystem::remove_all(path); }
    std::filesystem::path Write(const std::string& name, const std::string& text) const {
        // The stream is a temporary, so the file is flushed and closed before the path is
        // returned. An existing file is replaced.
        std::ofstream(path / name) << text;
        return path / name;
    }
};

TEST(AudioClipLibrary, ABadRecipeNamesItsFileAndFieldAndABrokenOneGivesNoClip) {
    TempFolder folder;
    auto bad = folder.Write("buzz.json", R"({"layers": [{"wave": "buzz"}]})");
    auto broken = folder.Write("broken.json", R"({"layers": [)");
    LogCapture log;
    AudioClipLibrary library;
    // Only buzz.json counts; the file that does not parse is left out of the result.
    EXPECT_EQ(library.LoadFolder(folder.path), 1);
    EXPECT_TRUE(log.HasWarningContaining(bad.string() + ": /layers/0/wave"));
    EXPECT_TRUE(log.HasWarningContaining(broken.string() + ": cannot parse"));
    EXPECT_TRUE(library.Contains("buzz")) << "a recipe with a bad field still makes a clip";
    EXPECT_FALSE(library.Contains("broken"));
    // Drops the loading warnings, so the check below sees only what Get logs.
    log.Clear();
    EXPECT_EQ(library.Get("broken"), nullptr);
    EXPECT_TRUE(log.HasWarningContaining("no sound named \"broken\""));
}

TEST(AudioClipLibrary, EachRecipeIsMadeOnce) {
    TempFolder folder;
    auto file = folder.Write("beep.json", R"({"length": 0.1, "layers": [{"wave": "sine"}]})");
    AudioClipLibrary library;
    const AudioClip* first = library.LoadFile(file);
    ASSERT_NE(first, nullptr);
    // Rewritten with another length: reading the file again would give a clip of 0.3 s instead of
    // 0.1 s.
    folder.Write("beep.json", R"({"length": 0.3, "layers": [{"wave": "sine"}]})");
    EXPECT_EQ(library.LoadFile(file), first);
    EXPECT_EQ(library.Get("beep"), first);
    EXPECT_NEAR(first->Length(), 0.1f, 1e-4f);
}

TEST(AudioClipLibrary, ClipsMadeInTheBackgroundOrOnDemandMatchTheRecipe) {
    TempFolder folder;
    const char* recipes[] = {R"({"length": 0.4, "seed": 3, "layers": [{"wave": "noise"}]})",
                             R"({"length": 0.2, "loop": true, "layers": [{"wave": "sine"}]})",
                             R"({"length": 0.3, "layers": [{"wave": "square"}]})"};
    for (int i = 0; i < 3; ++i) folder.Write("s" + std::to_string(i) + ".json", recipes[i]);
    AudioClipLibrary library;
    ASSERT_EQ(library.LoadFolder(folder.path), 3);
    library.StartMaking();
    // Asked for at once from two threads while the library's own thread may be making them too.
    std::vector<float> seenByOther;
    std::thread other([&] {
        auto s = library.Get("s2")->Samples();
        seenByOther.assign(s.begin(), s.end());
    });
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const AudioClip* clip = library.Get("s" + std::to_string(i));
        ASSERT_NE(clip, nullptr);
        // Made here directly from the same text as the reference. Comparing for exact equality
        // works because a recipe always gives the same samples, whichever thread makes it.
        AudioClip direct = Synthesize(ReadSynthRecipe(nlohmann::json::parse(recipes[i]), "test"), "direct");
        auto made = clip->Samples();
        EXPECT_EQ(std::vector<float>(made.begin(), made.end()),
                  std::vector<float>(direct.Samples().begin(), direct.Samples().end()));
        EXPECT_EQ(clip->IsLoop(), i == 1);
    }
    other.join();
    auto s2 = library.Get("s2")->Samples();
    EXPECT_EQ(seenByOther, std::vector<float>(s2.begin(), s2.end()));
    library.WaitUntilMade();
    // After the wait every clip must be ready, whether the library's thread or a call to Samples
    // got to it first.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(library.Get("s" + std::to_string(i))->IsReady());
}

TEST(AudioClipLibrary, WavOfAClipHasItsSamples) {
    TempFolder folder;
    AudioClip clip("c", {0.0f, 0.5f, -1.0f});
    ASSERT_TRUE(WriteWav(clip, folder.path / "c.wav"));
    // Binary mode, because text mode may translate bytes on some platforms and change the size.
    std::ifstream in(folder.path / "c.wav", std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), {});
    // A header of 44 bytes, then three mono samples of two bytes each.
    ASSERT_EQ(bytes.size(), 44u + 6u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
    // WAV stores the low byte first; the cast to 16 bits brings back the sign, so bytes 01 80 read
    // as -32767.
    auto sample = [&](int i) { return int16_t(bytes[size_t(44 + 2 * i)] | bytes[size_t(45 + 2 * i)] << 8); };
    // 0.5 * 32767 = 16383.5 is rounded up, not cut off. With the same scale, -1 gives -32767 and
    // not -32768.
    EXPECT_EQ(sample(1), 16384);
    EXPECT_EQ(sample(2), -32767);
}

}  // namespace
}  // namespace eng
