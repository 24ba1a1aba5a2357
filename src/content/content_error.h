#pragma once
#include <string>
#include <unordered_set>
#include <vector>

namespace sf {

/// One fault in the content: where it is and what was expected there.
struct ContentError {
    std::string file;     // relative to the content folder, e.g. "scenes/level_1.json"
    std::string path;     // the object ("Player/Sword"), asset or template concerned; may be empty
    std::string field;    // e.g. "PlayerMoveController.needDrops[1].Count"; may be empty
    std::string message;  // what is wrong and what was expected

    /// "file: path: field: message", leaving out the empty parts.
    std::string ToString() const;
};

/// Every fault found, in the order found; the same fault found twice (a template read again for each
/// placement) is kept once.
class ContentErrors {
public:
    void Add(ContentError error);
    bool Empty() const { return errors_.empty(); }
    const std::vector<ContentError>& All() const { return errors_; }

private:
    std::vector<ContentError> errors_;
    std::unordered_set<std::string> seen_;
};

}  // namespace sf
