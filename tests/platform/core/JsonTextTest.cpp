// The quick content reader builds exactly what nlohmann's parser builds, down to each number's kind,
// and refuses what it does not take, so the caller's nlohmann parse reports the error.

#include "platform/core/JsonText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

namespace {

using nlohmann::json;

// The flags after the null callback ask for exceptions on errors and for comments to be skipped,
// the reading that the quick reader is measured against.
json Nlohmann(const std::string& text) {
    return json::parse(text, nullptr, true, true);
}

// Equal values of equal kinds: 1, 1u and 1.0 are three different readings.
testing::AssertionResult Same(const json& a, const json& b, const std::string& at = "") {
    // The kind is compared first because the library's own equality treats 1 and 1.0 as equal,
    // which would hide a number read as the wrong kind.
    if (a.type() != b.type())
        return testing::AssertionFailure() << at << ": " << a.type_name() << " " << a.dump() << " vs "
                                           << b.type_name() << " " << b.dump();
    if (a.is_object()) {
        if (a.size() != b.size()) return testing::AssertionFailure() << at << ": member counts differ";
        // Keys are unique and the sizes are already equal, so finding each key of one side in the
        // other is enough.
        for (auto it = a.begin(); it != a.end(); ++it) {
            auto other = b.find(it.key());
            if (other == b.end()) return testing::AssertionFailure() << at << ": no " << it.key();
            // The path grows with each level, so a failure deep in a file names its place, such as
            // /a/0/b.
            if (auto r = Same(*it, *other, at + "/" + it.key()); !r) return r;
        }
        return testing::AssertionSuccess();
    }
    if (a.is_array()) {
        if (a.size() != b.size()) return testing::AssertionFailure() << at << ": lengths differ";
        for (std::size_t i = 0; i < a.size(); ++i)
            if (auto r = Same(a[i], b[i], at + "/" + std::to_string(i)); !r) return r;
        return testing::AssertionSuccess();
    }
    if (a.is_number_float()) {
        double x = a.get<double>(), y = b.get<double>();
        // Plain equality holds between 0.0 and -0.0, so the sign is compared as well.
        if (x == y && std::signbit(x) == std::signbit(y)) return testing::AssertionSuccess();
        return testing::AssertionFailure() << at << ": " << x << " vs " << y;
    }
    if (a == b) return testing::AssertionSuccess();
    return testing::AssertionFailure() << at << ": " << a.dump() << " vs " << b.dump();
}

TEST(JsonText, ReadsWhatNlohmannReads) {
    // The integer row sits on the limits: 18446744073709551615 still fits an unsigned 64-bit value
    // and the next number becomes a double, and the signed minimum fits where one less does not.
    // The repeated key k must end with its last value, 2.
    const char* documents[] = {
        R"({"a": 1, "b": -1, "c": 1.5, "d": -0, "e": -0.0, "f": 0, "g": 1e3, "h": 2E-2, "i": 0.5e+1})",
        "[18446744073709551615, 18446744073709551616, -9223372036854775808, -9223372036854775809]",
        "[4.9e-324, 123456789012345678901234567890, 0.1, 3.141592653589793238462643383279]",
        R"(["", "plain", "\"\\\/\b\f\n\r\t", "\u0041\u00e9\u20ac\ud83d\ude00", "\u0000", "é€😀", "\u007f"])",
        R"({"k": 1, "k": 2, "": {"nested": [[], {}, [[null]]]}, "t": true, "f": false})",
        "// a comment\n{ /* inside */ \"a\" /* between */ : // to the line's end\r 1 } // after\n",
        "  \t\r\n 42 \n",
        "\"top\"",
        "null",
        "/**/[/***/]/* */",
    };
    for (const char* text : documents) {
        SCOPED_TRACE(text);
        json quick;
        // A refusal stops the test here, because there would be no finished value to compare.
        ASSERT_TRUE(eng::ReadJsonText(text, quick));
        EXPECT_TRUE(Same(quick, Nlohmann(text)));
    }
}

// Both readers must reject these texts. If the quick one accepted a bad text, the error would go
// unreported; if the library accepted it, the fallback parse would give no message.
TEST(JsonText, RefusesWhatNlohmannRefusesSoItsMessageIsGiven) {
    const char* documents[] = {
        "",
        "   ",
        "{",
        "}",
        "[1,]",
        "{\"a\" 1}",
        "{\"a\": 1,}",
        "{a: 1}",
        "[01]",
        "[1.]",
        "[.5]",
        "[1e]",
        "[-]",
        "[+1]",
        "[1e400]",
        "[-1e400]",
        "tru",
        "nul",
        "[true false]",
        "1 2",
        "\"open",
        "\"tab\there\"",
        "\"\\x\"",
        "\"\\u12\"",
        "\"\\ud800\"",
        "\"\\udc00\"",
        "\"\\ud800\\u0041\"",
        "\"\xc0\x80\"",
        "\"\xed\xa0\x80\"",
        "\"\xf4\x90\x80\x80\"",
        "\"\xe2\x82\"",
        "\"\x80\"",
        "/ 1",
        "/* never closed",
        "[1] /",
        "[NaN]",
        "[Infinity]",
    };
    for (const char* text : documents) {
        // PrintToString escapes raw and invalid bytes, so the trace stays readable for the broken
        // UTF-8 entries.
        SCOPED_TRACE(testing::PrintToString(std::string(text)));
        json quick;
        EXPECT_FALSE(eng::ReadJsonText(text, quick));
        // The document goes through the library as well, which keeps out of the list entries that
        // the quick reader alone refuses.
        EXPECT_ANY_THROW(Nlohmann(text));
    }
}

TEST(JsonText, RefusesCommentsWhereTheyAreNotAllowed) {
    // The same texts are refused or read depending on the flag alone, so the comments are what
    // causes the refusal.
    for (const char* text : {"// a comment\n{}", "{/* inside */}", "[] /* after */"}) {
        SCOPED_TRACE(text);
        json quick;
        EXPECT_FALSE(eng::ReadJsonText(text, quick, eng::JsonComments::Refused));
        // Without the extra arguments the library does not skip comments, so it throws here as
        // well.
        EXPECT_ANY_THROW(json::parse(text));
        EXPECT_TRUE(eng::ReadJsonText(text, quick, eng::JsonComments::Allowed));
    }
}

TEST(JsonText, LeavesToNlohmannWhatItTakesOtherwise) {
    // A byte-order mark, nesting deeper than any content, a number too small for a double (nlohmann
    // reads 0): nlohmann reads them.
    const std::string deep = std::string(1000, '[') + std::string(1000, ']');
    for (const std::string& text : {std::string("\xef\xbb\xbf{\"a\": 1}"), deep, std::string("[1e-400]")}) {
        json quick;
        // False therefore does not mean that a text is invalid, only that the caller must parse it
        // with the library to find out.
        EXPECT_FALSE(eng::ReadJsonText(text, quick));
        EXPECT_NO_THROW(Nlohmann(text));
    }
    // A zero byte in a comment ends it for nlohmann (found by fuzzing against it).
    json quick;
    // The length of 11 is given because a plain C string would end at the zero byte and drop the
    // rest of the text.
    EXPECT_FALSE(eng::ReadJsonText(std::string_view("[1 // \0 ]\n]", 11), quick));
}

TEST(JsonText, EveryShippedContentFileReadsAsNlohmannReadsIt) {
    // The count guards against a pass with nothing checked, as would happen if the folder held no
    // JSON files.
    int files = 0;
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(std::filesystem::path(TARVO_SOURCE_DIR) / "content")) {
        if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
        SCOPED_TRACE(entry.path().string());
        // Binary mode hands both readers the file's exact bytes, with line endings left as they
        // are.
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        json quick;
        // The assertion ends the whole test at the first file refused, and the trace above names
        // it.
        ASSERT_TRUE(eng::ReadJsonText(text.str(), quick));
        EXPECT_TRUE(Same(quick, Nlohmann(text.str())));
        ++files;
    }
    EXPECT_GT(files, 0);
}

}  // namespace
