/*
 * Keeps the list of content rules and turns a mistake found by a rule into a counted warning. The
 * Fail() that takes a component looks up where it was written, then hands over to the one that
 * takes a file and a path.
 */
#include "platform/core/ContentCheck.h"

#include <algorithm>

#include "platform/core/Log.h"

namespace eng {

namespace {
std::vector<ContentCheck::Rule>& RuleList() {
    static std::vector<ContentCheck::Rule> rules;
    return rules;
}
}  // namespace

bool ContentCheck::AddRule(Rule rule) {
    auto& rules = RuleList();
    if (std::find(rules.begin(), rules.end(), rule) != rules.end()) return false;
    rules.push_back(rule);
    return true;
}

const std::vector<ContentCheck::Rule>& ContentCheck::Rules() {
    return RuleList();
}

void ContentCheck::Fail(const Component& component, std::string_view field, const std::string& what) {
    auto it = origins.find(&component);
    if (it == origins.end()) {
        // Made in code, not read from a file: nothing to point at but the object.
        ++problems;
        Log::Warning("content", "an object made outside the content: " + what);
        return;
    }
    // A component at "/objects/0/components/1" with the field "/clip" is reported as
    // "/objects/0/components/1/clip".
    Fail(it->second.file, it->second.path + std::string(field), what);
}

void ContentCheck::Fail(const std::string& file, const std::string& path, const std::string& what) {
    ++problems;
    Log::Warning("content", file + ": " + (path.empty() ? "/" : path) + ": " + what);
}

}  // namespace eng
