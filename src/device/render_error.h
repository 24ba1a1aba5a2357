#pragma once
#include <stdexcept>

namespace sf {

/// A renderer failure that the caller cannot work around: no window or GL context, a shader or image file
/// that does not load (the message names the file and what is wrong), a screenshot that cannot be written.
class RenderError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace sf
