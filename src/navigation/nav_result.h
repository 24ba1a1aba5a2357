#pragma once
#include <memory>
#include <string>

namespace sf {

/// The outcome of fallible navigation set-up: the built object, or the reason there is none.
template <class T>
struct NavResult {
    std::unique_ptr<T> value;
    std::string error;  ///< set exactly when `value` is null
    explicit operator bool() const { return value != nullptr; }
};

}  // namespace sf
