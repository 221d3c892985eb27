#pragma once
// A quick reader for content JSON (comments allowed), for files read at every start: it builds the
// same value nlohmann's parser would, several times faster, and refuses (returns false) anything
// beyond plain well-formed JSON: a syntax error, a number beyond a double, a byte-order mark, a zero byte,
// very deep nesting. The caller then parses with nlohmann, which gives the message for the error.

#include <nlohmann/json_fwd.hpp>
#include <string_view>

namespace eng {

enum class JsonComments { Allowed, Refused };

// True with `out` set when `text` is one JSON value, with whitespace (and comments, when allowed)
// around it.
bool ReadJsonText(std::string_view text, nlohmann::json& out, JsonComments comments = JsonComments::Allowed);

}  // namespace eng
