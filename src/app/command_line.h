#pragma once
// What the player, tester or CI asked the game to do, parsed from the command line.
#include <optional>
#include <string>
#include <vector>

namespace sf {

/// When a run stops by itself.
struct StopCondition {
    enum class Kind { Never, Win, Seconds, Frames } kind = Kind::Never;
    double value = 0.0;  // game seconds or frames
};

struct GameOptions {
    bool headless = false;
    std::optional<long> frames;  // stop after this many frames
    std::string dataDir;         // empty: the per-user data folder
    std::string contentDir;      // empty: the bundled content
    std::string screenshot;      // PNG of the last frame
    int width = 540;
    int height = 960;
    unsigned long long seed = 1;
    bool autoplay = false;   // a bot steers the joystick
    std::string script;      // a joystick script steers it
    std::string record;      // where to write what the stick did, as a joystick script
    bool hash = false;       // print the state hash at exit
    std::string frameStats;  // where to write frame times and memory each minute (app/frame_stats.h)
    StopCondition until;
    /// The pause menu ("pause" or "settings") opened for the last of `frames` (for a screenshot), or from the
    /// start without them; empty: not opened.
    std::string menu;
};

struct Command {
    enum class Kind { Play, Save, ContentCheck, Help } kind = Kind::Play;
    GameOptions options;
    std::vector<std::string> rest;  // arguments of a sub-command, after the options the game itself reads
};

struct ParseResult {
    std::optional<Command> command;
    std::string error;  // set when command is empty
};

ParseResult ParseCommandLine(const std::vector<std::string>& args);
const char* UsageText();

}  // namespace sf
