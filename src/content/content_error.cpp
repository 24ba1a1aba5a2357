/*
 * Formats a content fault as one line of text and uses that line as the key by which a repeated
 * fault is dropped.
 */
#include "content/content_error.h"

namespace sf {

std::string ContentError::ToString() const {
    std::string text;
    for (const std::string* part : {&file, &path, &field}) {
        if (part->empty()) continue;
        text += *part;
        text += ": ";
    }
    return text + message;
}

void ContentErrors::Add(ContentError error) {
    if (!seen_.insert(error.ToString()).second) return;
    errors_.push_back(std::move(error));
}

}  // namespace sf
