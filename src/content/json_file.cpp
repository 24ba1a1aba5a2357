#include "content/json_file.h"

#include <set>
#include <vector>

namespace sf {

namespace {
std::string LineAndColumn(const std::string& text, std::size_t byte) {
    std::size_t line = 1;
    std::size_t column = 1;
    for (std::size_t i = 0; i + 1 < byte && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return std::to_string(line) + ":" + std::to_string(column);
}

/// Thrown from the parse callback to stop at the first value nested too deep.
struct TooDeep {};

}  // namespace

std::optional<JsonFile> ParseJsonText(const std::string& text, std::string name, ContentErrors& errors) {
    // nlohmann keeps the last of two equal keys without a word; a repeated field is an authoring slip that
    // would silently drop a value, so track the keys of every open object.
    std::vector<std::set<std::string>> openObjects;
    std::vector<std::string> repeated;
    const Json::parser_callback_t watchKeys = [&](int depth, Json::parse_event_t event, Json& parsed) {
        using Event = Json::parse_event_t;
        // Reading, copying and freeing a value all recurse into it, so a deep one would overflow the stack.
        if ((event == Event::object_start || event == Event::array_start) && depth >= kMaxJsonDepth)
            throw TooDeep{};
        if (event == Event::object_start)
            openObjects.emplace_back();
        else if (event == Event::object_end && !openObjects.empty())
            openObjects.pop_back();
        else if (event == Event::key && !openObjects.empty() && parsed.is_string())
            if (!openObjects.back().insert(parsed.get<std::string>()).second)
                repeated.push_back(parsed.get<std::string>());
        return true;
    };
    JsonFile file{std::move(name), {}};
    try {
        file.root = Json::parse(text, watchKeys, true, true);
    } catch (const TooDeep&) {
        errors.Add(
            {file.name, "", "", "values are nested more than " + std::to_string(kMaxJsonDepth) + " deep"});
        return std::nullopt;
    } catch (const Json::out_of_range& e) {
        // A number beyond double range ("1e999") is reported this way, not as a parse error.
        const std::string what = e.what();
        const auto bracket = what.find("] ");
        errors.Add({file.name, "", "",
                    "a number is out of range (" +
                        (bracket == std::string::npos ? what : what.substr(bracket + 2)) + ")"});
        return std::nullopt;
    } catch (const Json::parse_error& e) {
        // e.what() reads "[json.exception.parse_error.101] parse error at line 3, column 5: ..."; keep the
        // part after the position, which says what was expected.
        std::string what = e.what();
        const auto colon = what.find(": ", what.find("parse error"));
        errors.Add({file.name, "", "",
                    "not valid JSON at " + LineAndColumn(text, e.byte) + ": " +
                        (colon == std::string::npos ? what : what.substr(colon + 2))});
        return std::nullopt;
    }
    for (const std::string& key : repeated)
        errors.Add({file.name, "", "", "the key \"" + key + "\" appears twice in one object"});
    if (!repeated.empty()) return std::nullopt;
    return file;
}

std::string Describe(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::object: return "an object";
        case Json::value_t::array: return "an array of " + std::to_string(value.size());
        case Json::value_t::boolean: return value.get<bool>() ? "true" : "false";
        default: {
            std::string text = value.dump();
            if (text.size() > 40) text = text.substr(0, 37) + "...";
            return text;
        }
    }
}

std::string Quoted(std::string_view text) {
    // Appended rather than concatenated: GCC 12 at -O2 warns falsely (-Wrestrict) on "\"" + std::string(...).
    std::string quoted;
    quoted.reserve(text.size() + 2);
    return quoted.append(1, '"').append(text).append(1, '"');
}

}  // namespace sf
