/*
 * Turns the argument words into a Command by way of one table, kOptions, from which the help text
 * is built too. ParseCommandLine first looks for a leading sub-command, then asks FindOption for
 * the table row of each word, takes a value if the row has one and lets the row's `apply` write it
 * into the Command. `playtest` leaves early for a parser of its own, while `save` and `content
 * check` collect the words they do not share with the game in `rest`. The first refusal ends the
 * parse with an error text and no command.
 */
#include "app/command_line.h"

#include "platform/from_chars.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string_view>

namespace sf {
namespace {

// Succeeds only if the number uses up the whole text: "12" parses, but "12x" stops at the 'x',
// short of `end`, and is refused. `out` may have been written by then, so a caller must not use it
// after false.
template <class T>
bool ParseNumber(std::string_view text, T& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = FromChars(text.data(), end, out);
    return ec == std::errc{} && ptr == end;
}

// Reads "win" on its own or KIND:NUMBER, split at the first colon: "seconds:90" gives kind
// "seconds" and the value 90.0. "win:3" is refused, because "win" is matched only as the whole
// text.
std::optional<StopCondition> ParseStopCondition(std::string_view text) {
    if (text == "win") return StopCondition{StopCondition::Kind::Win, 0.0};
    const auto colon = text.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    const std::string_view kind = text.substr(0, colon);
    const std::string_view number = text.substr(colon + 1);
    if (kind == "frames") {
        long frames = 0;
        if (!ParseNumber(number, frames) || frames < 0) return std::nullopt;
        return StopCondition{StopCondition::Kind::Frames, static_cast<double>(frames)};
    }
    if (kind == "seconds") {
        double seconds = 0.0;
        // The negated comparison also refuses NaN, which is neither below nor above a limit;
        // `seconds < 0.0` would let it through. The upper limit keeps out infinity.
        if (!ParseNumber(number, seconds) || !(seconds >= 0.0) || seconds > 1e9) return std::nullopt;
        return StopCondition{StopCondition::Kind::Seconds, seconds};
    }
    return std::nullopt;
}

/// One option of the game's command line: how it is shown in the help and what it does to the options.
/// `apply` returns what the value should have been ("a whole number >= 0") when it cannot take it, else
/// nothing.
struct Option {
    const char* name;
    const char* value;  // the value's name in the help; null for an option without a value
    const char* word;   // a word that may follow instead of a value (`--autoplay guided`); null for none
    bool path;          // the value names a file or folder, which must not be empty
    bool everyCommand;  // also read before the words of `save` and `content check`
    const char* help;   // lines after the first start with '\n'
    // A plain function pointer, so the lambdas in the table cannot capture and reach the options
    // only through `command`. `value` is empty for an option that takes none.
    std::optional<std::string> (*apply)(Command& command, const std::string& value);
};

using Wants = std::optional<std::string>;

// Every option, in the order of the help. --help is read by every command; --data-dir by the save tool too.
const Option kOptions[] = {
    {"--help", nullptr, nullptr, false, true, "print this help",
     [](Command& c, const std::string&) -> Wants {
         c.kind = Command::Kind::Help;
         return std::nullopt;
     }},
    {"--headless", nullptr, nullptr, false, false,
     "no window; frames advance by a fixed delta as fast as the machine allows",
     [](Command& c, const std::string&) -> Wants {
         c.options.headless = true;
         return std::nullopt;
     }},
    {"--frames", "N", nullptr, false, false, "stop after N frames",
     [](Command& c, const std::string& v) -> Wants {
         long n = 0;
         if (!ParseNumber(v, n) || n < 0) return "a whole number >= 0";
         c.options.frames = n;
         return std::nullopt;
     }},
    {"--data-dir", "DIR", nullptr, true, true,
     "where the save and analytics files live (default: the per-user data folder)",
     [](Command& c, const std::string& v) -> Wants {
         c.options.dataDir = v;
         return std::nullopt;
     }},
    {"--content", "DIR", nullptr, true, false, "level content to load (default: the bundled content)",
     [](Command& c, const std::string& v) -> Wants {
         c.options.contentDir = v;
         return std::nullopt;
     }},
    {"--screenshot", "FILE", nullptr, false, false, "write a PNG of the last frame",
     [](Command& c, const std::string& v) -> Wants {
         c.options.screenshot = v;
         return std::nullopt;
     }},
    {"--size", "WxH", nullptr, false, false, "window size in pixels (default 540x960, portrait)",
     [](Command& c, const std::string& v) -> Wants {
         const auto x = v.find('x');
         int w = 0, h = 0;
         // Splits at the first 'x': "540x960" gives 540 and 960, while "540x960x2" leaves "960x2",
         // which ParseNumber refuses. The test for npos has to come first, because npos + 1 wraps
         // to 0 and would read the whole text as the height. The options are written only once
         // both numbers have passed.
         if (x == std::string::npos || !ParseNumber(std::string_view(v).substr(0, x), w) ||
             !ParseNumber(std::string_view(v).substr(x + 1), h) || w < 64 || h < 64 || w > 8192 || h > 8192)
             return "WIDTHxHEIGHT between 64 and 8192";
         c.options.width = w;
         c.options.height = h;
         return std::nullopt;
     }},
    {"--seed", "N", nullptr, false, false, "seed of the game's random numbers (default 1)",
     [](Command& c, const std::string& v) -> Wants {
         // Parses straight into the options. That does no harm on failure, since the refusal drops
         // the whole command.
         if (!ParseNumber(v, c.options.seed)) return "a whole number";
         return std::nullopt;
     }},
    {"--autoplay", nullptr, nullptr, false, false,
     "a bot plays: harvests, delivers, walks into the portal, starts the next level",
     [](Command& c, const std::string&) -> Wants {
         c.options.autoplay = true;
         return std::nullopt;
     }},
    {"--autoplay", nullptr, "guided", false, false,
     "a bot plays as a newcomer, following only the tutorial's arrows",
     [](Command& c, const std::string&) -> Wants {
         c.options.autoplay = true;
         // Both flags are needed: the session starts the guided bot only when `autoplay` is set as
         // well.
         c.options.guided = true;
         return std::nullopt;
     }},
    {"--script", "FILE", nullptr, true, false, "steer with a joystick script (lines: SECONDS X Y)",
     [](Command& c, const std::string& v) -> Wants {
         c.options.script = v;
         return std::nullopt;
     }},
    {"--record", "FILE", nullptr, true, false,
     "write what the stick did to FILE, as a joystick script that replays the run",
     [](Command& c, const std::string& v) -> Wants {
         c.options.record = v;
         return std::nullopt;
     }},
    {"--hash", nullptr, nullptr, false, false,
     "print a hash of the game's state at exit (a replay prints the same one)",
     [](Command& c, const std::string&) -> Wants {
         c.options.hash = true;
         return std::nullopt;
     }},
    {"--json", nullptr, nullptr, false, false,
     "print the run summary at exit as one JSON object (with --hash, its hash)",
     [](Command& c, const std::string&) -> Wants {
         c.options.json = true;
         return std::nullopt;
     }},
    {"--minute-log", "FILE", nullptr, true, false,
     "append frame times and resident memory to FILE once a minute",
     [](Command& c, const std::string& v) -> Wants {
         c.options.minuteLog = v;
         return std::nullopt;
     }},
    {"--until", "COND", nullptr, false, false,
     "stop at 'win', after 'seconds:N' of game time or after 'frames:N'",
     [](Command& c, const std::string& v) -> Wants {
         const std::optional<StopCondition> until = ParseStopCondition(v);
         if (!until) return "win, seconds:N or frames:N";
         c.options.until = *until;
         return std::nullopt;
     }},
    {"--menu", "PAGE", nullptr, false, false,
     "open the pause menu at 'pause', 'settings', 'shop' or 'map' for the last of --frames N",
     [](Command& c, const std::string& v) -> Wants {
         // These names must match MenuPageNamed in game_app.cpp, which opens the main page for a
         // name it does not know.
         if (v != "pause" && v != "settings" && v != "shop" && v != "map")
             return "pause, settings, shop or map";
         c.options.menu = v;
         return std::nullopt;
     }},
    {"--stats", nullptr, nullptr, false, false,
     "at exit, print each frame section's median, p99 and mean milliseconds and\n"
     "allocations per frame (debug builds also show them on screen)",
     [](Command& c, const std::string&) -> Wants {
         c.options.stats = true;
         return std::nullopt;
     }},
};

constexpr std::size_t kHelpColumn = 23;  // where the options' help starts

std::string MakeUsageText() {
    std::string text =
        "usage: stackfort [options]              play the game\n"
        "       stackfort save show|reset [--all]|set KEY VALUE [--data-dir DIR]\n"
        "       stackfort content check [DIR]\n"
        "       stackfort playtest [--levels A-B] [--seeds N] [--jobs N] [--content DIR] [--campaign]\n"
        "                                        the bot plays each level headless once per seed; prints a "
        "table\n"
        "options:\n";
    for (const Option& option : kOptions) {
        std::string shown = std::string("  ") + option.name;
        if (option.value) shown += std::string(" ") + option.value;
        if (option.word) shown += std::string(" ") + option.word;
        // Pads to the help column but keeps at least one space after a long name: "  --seed N" has
        // 10 characters and grows to 23, while 25 characters would grow to 26.
        shown.resize(std::max(shown.size() + 1, kHelpColumn), ' ');
        for (const char* c = option.help; *c != '\0'; ++c) {
            shown += *c;
            // A further help line is indented by the same width, so it starts under the first one.
            if (*c == '\n') shown.append(kHelpColumn, ' ');
        }
        text += shown + "\n";
    }
    return text;
}

/// The option `args[i]` names, taking the word that may follow it; null for none.
const Option* FindOption(const std::vector<std::string>& args, std::size_t& i) {
    // The row to use when no following word fits. The search goes on after finding it, because a
    // later row may have the same name and ask for a word.
    const Option* plain = nullptr;
    for (const Option& option : kOptions) {
        // "-h" has no row of its own; it is matched here as another spelling of --help.
        if (args[i] != option.name && !(args[i] == "-h" && std::string_view(option.name) == "--help"))
            continue;
        if (option.word == nullptr) {
            plain = &option;
        } else if (i + 1 < args.size() && args[i + 1] == option.word) {
            // Steps over the word taken, so the caller's loop does not meet it as an argument. In
            // `--autoplay guided` the plain row is remembered first, then this row wins; in
            // `--autoplay --hash` the plain row is returned and `i` stays put.
            ++i;
            return &option;
        }
    }
    return plain;
}

}  // namespace

const char* UsageText() {
    // Built on the first call and kept until the program ends, so the returned pointer stays
    // valid.
    static const std::string text = MakeUsageText();
    return text.c_str();
}

// Returns either a command or an error, not both. An option given twice keeps its last value,
// since each `apply` simply overwrites.
ParseResult ParseCommandLine(const std::vector<std::string>& args) {
    Command command;
    std::size_t i = 0;
    // A sub-command counts only as the first word. Everything after `playtest` goes to its own
    // parser, so the option table is not consulted for it.
    if (!args.empty() && args[0] == "playtest") {
        std::string error;
        const auto playtest = ParsePlaytestOptions({args.begin() + 1, args.end()}, error);
        if (!playtest) return {std::nullopt, error};
        command.kind = Command::Kind::Playtest;
        command.playtest = *playtest;
        return {command, {}};
    }
    if (!args.empty() && args[0] == "save") {
        command.kind = Command::Kind::Save;
        i = 1;
    } else if (!args.empty() && args[0] == "content") {
        if (args.size() < 2 || args[1] != "check")
            return {std::nullopt, "content: the only sub-command is 'check'"};
        command.kind = Command::Kind::ContentCheck;
        i = 2;
    }
    // Settled before the loop because --help changes `kind` on the way: in `save --help show` the
    // word "show" must still go to `rest` and not be refused as unknown.
    const bool subCommand =
        command.kind == Command::Kind::Save || command.kind == Command::Kind::ContentCheck;
    for (; i < args.size(); ++i) {
        // Bound before FindOption or the value can move `i`, so the messages below name the option
        // itself.
        const std::string& a = args[i];
        const Option* option = FindOption(args, i);
        // For `save set KEY VALUE --data-dir DIR` the first three words after `save` go to `rest`,
        // while --data-dir is marked `everyCommand` and is applied here with its value.
        if (subCommand && (option == nullptr || !option->everyCommand)) {
            command.rest.push_back(a);  // the sub-command checks its own words
            continue;
        }
        if (option == nullptr) return {std::nullopt, "unknown argument '" + a + "'"};
        std::string value;
        if (option->value) {
            if (i + 1 >= args.size()) return {std::nullopt, a + " needs a value"};
            value = args[++i];
            // An empty folder or file name would quietly mean the working or the per-user folder.
            if (option->path && value.empty()) return {std::nullopt, a + " needs a path, not an empty one"};
        }
        if (const Wants wants = option->apply(command, value))
            return {std::nullopt, a + " wants " + *wants + ", not '" + value + "'"};
    }
    return {command, {}};
}

}  // namespace sf
