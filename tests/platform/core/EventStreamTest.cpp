#include "platform/core/EventStream.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

namespace eng {
namespace {

TEST(EventStreamTest, BytesThatAreNotUtf8AreReplacedAndTheLineStaysJson) {
    const std::string path = std::string("/data/tarvo-\xff\xfe-") + "\xc3\xa9" + "/GameSave.s";
    std::string line = EventStream::Format({{"event", "save"}, {"path", path}});
    nlohmann::json back = nlohmann::json::parse(line);
    EXPECT_EQ(back["path"], "/data/tarvo-\xef\xbf\xbd\xef\xbf\xbd-\xc3\xa9/GameSave.s") << line;
}

TEST(EventStreamTest, AWriterThatFailsNeverStopsTheGame) {
    std::vector<std::string> written;
    EventStream::SetWriter([&](const nlohmann::json& e) {
        if (e["event"] == "bad") throw std::runtime_error("disk full");
        written.push_back(EventStream::Format(e));
    });
    EXPECT_NO_THROW(EventStream::Emit("bad"));
    EXPECT_NO_THROW(EventStream::Emit("warning", {{"message", std::string("name \x80 here")}}));
    EventStream::SetWriter({});
    ASSERT_EQ(written.size(), 1u);
    EXPECT_NE(written[0].find("name \xef\xbf\xbd here"), std::string::npos) << written[0];
}

}  // namespace
}  // namespace eng
