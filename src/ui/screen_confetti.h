#pragma once
#include "platform/fields.h"
#include "platform/math.h"
#include "platform/object.h"

#include <random>
#include <vector>

namespace sf {

class Image;

/// Confetti drawn with the overlay, so it falls in front of the panel it belongs to: when its object is
/// first switched on, `count` small pieces burst from the top of the screen in the `colors` and fall for
/// `seconds`. Put it after the panel among the panel's children, so it draws over it.
class ScreenConfetti : public Component {
public:
    static constexpr auto Fields() {
        using S = ScreenConfetti;
        return sf::Fields(Field{"count", &S::count, Range{0, 400}}, Field{"seconds", &S::seconds},
                          Field{"colors", &S::colors});
    }

    void Start() override;
    void Tick(float deltaSeconds) override;

private:
    struct Piece {
        Image* image;
        Vec2 velocity;  // reference pixels a second, y up
    };

    int count = 90;
    float seconds = 3.0f;
    std::vector<Color> colors;

    std::vector<Piece> pieces_;
    float age_ = 0.0f;
    // Its own generator: the look of the confetti must not move the game's random numbers.
    std::minstd_rand random_{20};
};

}  // namespace sf
