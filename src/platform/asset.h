#pragma once
#include <string>

namespace sf {

/// A shared asset: data authored with the levels that lives for the whole run, across scene loads
/// (the vault, drop kinds, the level loader...). Assets are owned by the runtime and referred to by pointer.
class Asset {
public:
    virtual ~Asset() = default;
    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

private:
    std::string name_;
};

}  // namespace sf
