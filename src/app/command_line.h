#pragma once
// What the player, tester or CI asked the game to do, parsed from the command line.
#include "app/playtest_options.h"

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
    bool autoplay = false;  // a bot steers the joystick
    bool guided = false;    // with autoplay: the bot follows only the tutorial's arrows
    std::string script;     // a joystick script steers it
    std::string record;     // where to write what the stick did, as a joystick script
    bool hash = false;      // print the state hash at exit
    bool json = false;      // print the run summary (and the hash) as one JSON object
    std::string minuteLog;  // where to write frame times and memory each minute (app/minute_log.h)
    StopCondition until;
    /// The pause menu ("pause" or "settings") opened for the last of `frames` (for a screenshot), or from the
    /// start without them; empty: not opened.
    std::string menu;
    /// Print where the frames' time and allocations went at exit (and, in debug builds, show it on screen).
    bool stats = false;
};

struct Command {
    enum class Kind { Play, Save, ContentCheck, Playtest, Help } kind = Kind::Play;
    GameOptions options;
    PlaytestOptions playtest;
    std::vector<std::string> rest;  // arguments of a sub-command, after the options the game itself reads
};

struct ParseResult {
    std::optional<Command> command;
    std::string error;  // set when command is empty
};

ParseResult ParseCommandLine(const std::vector<std::string>& args);
const char* UsageText();

}  // namespace sf
