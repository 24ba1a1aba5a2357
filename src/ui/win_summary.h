#pragma once
#include "platform/fields.h"
#include "platform/object.h"
#include "platform/ref.h"

#include <string>
#include <vector>

namespace sf {

class GameVaultManager;
class PlayerBase;
class Text;

/// The win panel's account of the level, counted up over `countUpSeconds` when the panel first shows: the
/// level's time, enemies defeated, towers standing, items gathered and the keep's health (left out on a
/// level without a keep). Labels go to `labels`, one a line, values to `values` beside them; a further row
/// is one more entry in Rows().
class WinSummary : public Component {
public:
    static constexpr auto Fields() {
        using W = WinSummary;
        return sf::Fields(Field{"vaultManager", &W::vaultManager}, Field{"labels", &W::labels},
                          Field{"values", &W::values}, Field{"countUpSeconds", &W::countUpSeconds});
    }

    /// One line of the account: its label, the value it counts up to, and how the value reads.
    struct Row {
        enum class Format { Count, Clock, Percent, Stars, Coins };
        std::string label;
        int value = 0;
        Format format = Format::Count;
    };
    /// The lines as the level stands now.
    std::vector<Row> Rows() const;
    /// `value` as a row of that format shows it ("1:07", "85%", "12", "2 of 3", "+35").
    static std::string Show(int value, Row::Format format);

    void Start() override;
    void Tick(float deltaSeconds) override;

private:
    void Fill(float fraction);

    GameVaultManager* vaultManager = nullptr;
    Ref<Text> labels;
    Ref<Text> values;
    float countUpSeconds = 1.0f;

    std::vector<Row> rows_;
    float age_ = 0.0f;
};

}  // namespace sf
