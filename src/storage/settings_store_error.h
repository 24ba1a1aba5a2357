#pragma once
#include <stdexcept>

namespace sf {

/// The settings store could not be opened; the message names the file and what is wrong with it.
class SettingsStoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace sf
