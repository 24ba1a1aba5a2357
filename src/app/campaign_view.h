#pragma once
#include <optional>
#include <string>
#include <vector>

namespace sf {

class Progression;
class World;

/// What the shop and the level map show of the campaign: read from the save each time the menu is drawn.
struct CampaignView {
    struct Offer {
        std::string title;
        int bought = 0;
        int levels = 0;
        std::optional<int> price;  // none once every level is bought
    };
    struct MapLevel {
        int number = 0;
        int stars = 0;  // best stars won, 0 for a level not yet won
    };

    bool available = false;  // the content has a campaign (a progression asset)
    bool levelWon = false;   // the win panel stands: the shop and the map open from it too
    int coins = 0;
    int currentLevel = 1;
    std::vector<Offer> offers;
    std::vector<MapLevel> map;  // a stretch of the path around the current level, in order
};

/// The campaign as the save holds it, with `mapLength` levels of the path around the current one. Without
/// `details` only whether there is a campaign, whether the win panel stands and the coins: a frame of play
/// reads one value of the save.
CampaignView ReadCampaign(const World& world, bool details, int mapLength = 10);

/// The progression asset of the loaded content, or null when it has none.
Progression* FindProgression(const World& world);

}  // namespace sf
