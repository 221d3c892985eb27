// The quick content reader against nlohmann's parser: whatever the quick one reads, nlohmann reads
// too, to the same value, down to each number's kind. What the quick one refuses goes to nlohmann
// anyway, so refusing is always safe.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string_view>

#include "fuzz/FuzzCheck.h"
#include "platform/core/JsonText.h"

namespace {

using nlohmann::json;

// Equal values of equal kinds: 1, 1u and 1.0 are three different readings.
bool Same(const json& a, const json& b) {
    if (a.type() != b.type()) return false;
    if (a.is_object()) {
        if (a.size() != b.size()) return false;
        for (auto it = a.begin(); it != a.end(); ++it) {
            auto other = b.find(it.key());
            if (other == b.end() || !Same(*it, *other)) return false;
        }
        return true;
    }
    if (a.is_array()) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!Same(a[i], b[i])) return false;
        return true;
    }
    if (a.is_number_float()) {
        const double x = a.get<double>(), y = b.get<double>();
        return x == y && std::signbit(x) == std::signbit(y);
    }
    return a == b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (eng::JsonComments comments : {eng::JsonComments::Allowed, eng::JsonComments::Refused}) {
        json quick;
        if (!eng::ReadJsonText(text, quick, comments)) continue;
        json reference;
        try {
            reference = json::parse(text, nullptr, true, comments == eng::JsonComments::Allowed);
        } catch (const json::exception& e) {
            FUZZ_REQUIRE(false, "the quick reader took what nlohmann refuses (%s)", e.what());
        }
        FUZZ_REQUIRE(Same(quick, reference), "the quick reader read %s, nlohmann %s", quick.dump().c_str(),
                     reference.dump().c_str());
    }
    return 0;
}
