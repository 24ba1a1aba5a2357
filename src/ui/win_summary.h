#pragma once
#include "platform/fields.h"
#include "platform/math.h"
#include "platform/object.h"
#include "platform/ref.h"

#include <string>
#include <vector>

namespace sf {

class GameVaultManager;
class Image;
class PlayerBase;
class Text;

/// The win panel's account of the level, counted up over `countUpSeconds` when the panel first shows: the
/// level's time, enemies defeated, towers standing, items gathered, the keep's health (left out on a level
/// without a keep) and the coins the win paid. Labels go to `labels`, one a line, values to `values` beside
/// them; a further row is one more entry in Rows().
///
/// Then the stars the win earned pop in one by one, `starInterval` seconds apart: each of the `stars`
/// images (one per star to earn) shows in `missedColor` until its turn, when it takes `earnedColor` and
/// grows from nothing to its size over `starPopSeconds`, overshooting a little, with a tap of the haptics.
class WinSummary : public Component {
public:
    static constexpr auto Fields() {
        using W = WinSummary;
        return sf::Fields(Field{"vaultManager", &W::vaultManager}, Field{"labels", &W::labels},
                          Field{"values", &W::values}, Field{"countUpSeconds", &W::countUpSeconds},
                          Field{"stars", &W::stars}, Field{"earnedColor", &W::earnedColor},
                          Field{"missedColor", &W::missedColor},
                          Field{"starInterval", &W::starInterval, Range{0.0, 5.0}},
                          Field{"starPopSeconds", &W::starPopSeconds, Range{0.0, 5.0}});
    }

    /// One line of the account: its label, the value it counts up to, and how the value reads.
    struct Row {
        enum class Format { Count, Clock, Percent, Coins };
        std::string label;
        int value = 0;
        Format format = Format::Count;
    };
    /// The lines as the level stands now.
    std::vector<Row> Rows() const;
    /// The stars the win earned: how many of `stars` pop in.
    int EarnedStars() const;
    /// Stars popped in so far.
    int StarsShown() const { return starsShown_; }
    /// `value` as a row of that format shows it ("1:07", "85%", "12", "+35").
    static std::string Show(int value, Row::Format format);

    void Start() override;
    void Tick(float deltaSeconds) override;

private:
    void Fill(float fraction);
    void PopStar(Image& star);

    GameVaultManager* vaultManager = nullptr;
    Ref<Text> labels;
    Ref<Text> values;
    float countUpSeconds = 1.0f;
    std::vector<Ref<Image>> stars;
    Color earnedColor{1.0f, 0.8f, 0.2f, 1.0f};
    Color missedColor{0.0f, 0.0f, 0.0f, 0.35f};
    float starInterval = 0.35f;
    float starPopSeconds = 0.3f;

    std::vector<Row> rows_;
    float age_ = 0.0f;
    int starsEarned_ = 0;
    int starsShown_ = 0;
};

}  // namespace sf
