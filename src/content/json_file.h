#pragma once
#include "content/content_error.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace sf {

using Json = nlohmann::ordered_json;

/// Arrays and objects nest at most this deep in a content file (objects' "children" have their own, lower
/// limit).
constexpr int kMaxJsonDepth = 128;

/// One parsed content file. `name` is how messages name it (relative to the content folder).
struct JsonFile {
    std::string name;
    Json root;
};

/// Parses the text of a content file; comments (// and /* */) are allowed. Text that is not valid JSON or
/// repeats a key inside one object is reported (with line and column for syntax errors) and yields none.
std::optional<JsonFile> ParseJsonText(const std::string& text, std::string name, ContentErrors& errors);

/// A short form of a JSON value for messages: `"fast"`, `12`, `an object`, `an array of 3`.
std::string Describe(const Json& value);
/// Text in double quotes, for messages.
std::string Quoted(std::string_view text);

}  // namespace sf
