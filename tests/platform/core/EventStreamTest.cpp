/*
 * Compares the hand-written JSON event line with the JSON library's compact dump of the same
 * event, byte for byte, over awkward text, numbers, flags and keys. The stream tests then install
 * a writer callback and emit through it, checking that an exception in the writer does not reach
 * the caller and that an event emitted from inside the writer does not damage the outer line. The
 * library's output is the reference, so a difference in escaping, number format or key order
 * fails.
 */
#include "platform/core/EventStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/EventLine.h"
#include "platform/core/World.h"

namespace eng {
namespace {

// What the stream wrote before it had its own writer: the JSON library's compact dump.
std::string LibraryLine(const nlohmann::json& event) {
    // The replace handler turns invalid UTF-8 into U+FFFD where the default one would throw, and
    // an indent of -1 puts everything on one line.
    return event.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// A null stamp leaves out the frame and time fields, so such a line holds just the event type and
// the given fields.
std::string OurLine(std::string_view type, const EventStamp* stamp,
                    std::initializer_list<EventField> fields) {
    std::string line;
    WriteEventLine(line, type, stamp, fields);
    return line;
}

TEST(EventLineTest, TextIsWrittenAsTheJsonLibraryWritesIt) {
    const std::vector<std::string> texts = {
        "",
        "plain",
        "quote \" backslash \\ slash /",
        std::string("controls \b\f\n\r\t \x01\x1f\x7f and a nul ") + '\0' + " inside",
        "\xc3\xa9t\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80",      // two, three and four bytes
        "/data/tarvo-\xff\xfe-/GameSave.s",                     // never a lead
        "\xc0\xaf \xe0\x80\xaf \xed\xa0\x80 \xf4\x90\x80\x80",  // overlong, surrogate, past U+10FFFF
        "cut \xe2\x82 short",                                   // a sequence broken by ASCII
        "\xe2\x82\xe2\x82\xac",                                 // broken by a new lead
        "ends inside \xf0\x9f\x98",
        "\x80\x80 lone continuations",
    };
    for (const std::string& text : texts)
        EXPECT_EQ(OurLine("warning", nullptr, {{"message", text}}),
                  LibraryLine({{"event", "warning"}, {"message", text}}))
            << text;

    // Random bytes, leaning on the ones that start and continue sequences.
    std::mt19937 random(7);
    // The list leans on the edges of UTF-8: 0x80, 0x8f, 0x9f, 0xa0 and 0xbf bound the continuation
    // ranges, 0xc2, 0xe0, 0xed, 0xf0 and 0xf4 are leads at which a rule changes, and 0xc0, 0xf5
    // and 0xff cannot start a sequence.
    const unsigned char pieces[] = {'a',  '"',  '\\', 0x01, 0x7f, 0x80, 0x8f, 0x9f, 0xa0, 0xbf,
                                    0xc2, 0xc0, 0xdf, 0xe0, 0xed, 0xef, 0xf0, 0xf4, 0xf5, 0xff};
    for (int round = 0; round < 2000; ++round) {
        std::string text;
        const int length = static_cast<int>(random() % 12);
        for (int i = 0; i < length; ++i) text += static_cast<char>(pieces[random() % sizeof pieces]);
        ASSERT_EQ(OurLine("warning", nullptr, {{"message", text}}),
                  LibraryLine({{"event", "warning"}, {"message", text}}))
            << "round " << round;
    }
}

TEST(EventLineTest, NumbersFlagsAndKeysAreWrittenAsTheJsonLibraryWritesThem) {
    const double numbers[] = {0.0,      -0.0,     1.0,  0.1,  1.0f / 3.0f, 1e-7,  123456789012345680.0,
                              1e21,     5e-324,   -2.5, 0.02, 16.666666,   1e300, std::nan(""),
                              INFINITY, -INFINITY};
    for (double number : numbers) {
        EXPECT_EQ(OurLine("salto", nullptr, {{"speed", number}}),
                  LibraryLine({{"event", "salto"}, {"speed", number}}))
            << number;
        // A float field must print as the library prints it after widening to double: 0.1f comes
        // out as 0.10000000149011612, not as 0.1.
        const float single = static_cast<float>(number);
        EXPECT_EQ(OurLine("salto", nullptr, {{"speed", single}}),
                  LibraryLine({{"event", "salto"}, {"speed", single}}))
            << single;
    }
    // The smallest signed and largest unsigned values fail if either is passed through the other's
    // type or through a double.
    const long long low = std::numeric_limits<long long>::min();
    const unsigned long long high = std::numeric_limits<unsigned long long>::max();
    EXPECT_EQ(
        OurLine("score", nullptr, {{"score", low}, {"bonus", high}, {"won", true}, {"lost", false}}),
        LibraryLine({{"event", "score"}, {"score", low}, {"bonus", high}, {"won", true}, {"lost", false}}));

    // Keys go in byte order, a repeated one keeps its last value, the stamp's fields join them.
    const EventStamp stamp{42, 1.25, 1.5, 0.3f};
    // The library's object sorts its keys by byte, so the capital in Who puts it ahead of chain
    // and event. The fields are passed out of order below, with chain and Who given twice, and the
    // last values 2 and B are expected.
    nlohmann::json expected = {{"event", "kill"},    {"frame", 42}, {"game_time", 1.25}, {"real_time", 1.5},
                               {"time_scale", 0.3f}, {"Who", "B"},  {"chain", 2},        {"z\"key", 1}};
    EXPECT_EQ(
        OurLine("kill", &stamp, {{"z\"key", 1}, {"chain", 1}, {"Who", "A"}, {"chain", 2}, {"Who", "B"}}),
        LibraryLine(expected));
    // A field named like a stamp's takes its place, as it did when fields were set after the stamp.
    expected["frame"] = "mine";
    expected.erase("Who");
    expected.erase("chain");
    expected.erase("z\"key");
    EXPECT_EQ(OurLine("kill", &stamp, {{"frame", "mine"}}), LibraryLine(expected));
}

TEST(EventStreamTest, AWriterThatFailsNeverStopsTheGame) {
    eng::World world;
    std::vector<std::string> written;
    EventStream::SetWriter([&](std::string_view line) {
        // The throw comes before the line is stored, so the failed event leaves no entry and the
        // count below is 1.
        if (nlohmann::json::parse(line)["event"] == "bad") throw std::runtime_error("disk full");
        written.emplace_back(line);
    });
    EXPECT_NO_THROW(EventStream::Emit("bad"));
    // The lone continuation byte 0x80 has to be replaced before the writer sees the line, because
    // the parse in the writer rejects invalid UTF-8.
    EXPECT_NO_THROW(EventStream::Emit("warning", {{"message", std::string("name \x80 here")}}));
    ASSERT_EQ(written.size(), 1u);
    EXPECT_NE(written[0].find("name \xef\xbf\xbd here"), std::string::npos) << written[0];
}

TEST(EventStreamTest, AnEventFromInsideTheWriterLeavesTheLineBeingWrittenWhole) {
    eng::World world;
    std::vector<std::string> written;
    EventStream::SetWriter([&](std::string_view line) {
        // The nested event is emitted before the outer line is copied, so a buffer shared by both
        // would leave the inner text in that view. The inner line does not contain the searched
        // word, which ends the recursion.
        if (line.find("\"outer\"") != std::string_view::npos) EventStream::Emit("inner", {{"n", 2}});
        written.emplace_back(line);
    });
    EventStream::Emit("outer", {{"n", 1}});
    // The inner line comes first because it is stored while the outer writer call is still
    // running.
    EXPECT_EQ(written,
              (std::vector<std::string>{R"({"event":"inner","n":2})", R"({"event":"outer","n":1})"}));
}

}  // namespace
}  // namespace eng
