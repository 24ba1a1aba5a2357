#pragma once
#include "platform/fields.h"
#include "platform/object.h"
#include "platform/ref.h"

#include <string>

namespace sf {

class GameVaultManager;
class Text;

/// Keeps the hint line true to the keep: while it is lost the line says `lostText`; once it stands again
/// the line goes back to what it said before, unless something else (the tutorial) has written it since.
class KeepHint : public Component {
public:
    static constexpr auto Fields() {
        return sf::Fields(Field{"vaultManager", &KeepHint::vaultManager}, Field{"hint", &KeepHint::hint},
                          Field{"lostText", &KeepHint::lostText});
    }

    void Start() override;
    void OnTeardown() override;
    /// `stands` false: the keep is lost.
    void KeepState(bool stands);

private:
    GameVaultManager* vaultManager = nullptr;
    Ref<Text> hint;
    std::string lostText;

    std::string before_;
    bool showingLost_ = false;
};

}  // namespace sf
