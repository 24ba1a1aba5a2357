#include "app/command_line.h"

#include <charconv>
#include <optional>
#include <string_view>

namespace sf {
namespace {

template <class T>
bool ParseNumber(std::string_view text, T& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc{} && ptr == end;
}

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
        if (!ParseNumber(number, seconds) || !(seconds >= 0.0) || seconds > 1e9) return std::nullopt;
        return StopCondition{StopCondition::Kind::Seconds, seconds};
    }
    return std::nullopt;
}

}  // namespace

const char* UsageText() {
    return "usage: stackfort [options]              play the game\n"
           "       stackfort save show|reset [--all]|set KEY VALUE [--data-dir DIR]\n"
           "       stackfort content check [DIR]\n"
           "       stackfort playtest [--levels A-B] [--seeds N] [--jobs N] [--content DIR]\n"
           "                                        the bot plays each level headless once per seed; prints "
           "a table\n"
           "options:\n"
           "  --headless           no window; frames advance by a fixed delta as fast as the machine allows\n"
           "  --frames N           stop after N frames\n"
           "  --data-dir DIR       where the save and analytics files live (default: the per-user data "
           "folder)\n"
           "  --content DIR        level content to load (default: the bundled content)\n"
           "  --screenshot FILE    write a PNG of the last frame\n"
           "  --size WxH           window size in pixels (default 540x960, portrait)\n"
           "  --seed N             seed of the game's random numbers (default 1)\n"
           "  --autoplay           a bot plays: harvests, delivers, walks into the portal, starts the next "
           "level\n"
           "  --autoplay guided    a bot plays as a newcomer, following only the tutorial's arrows\n"
           "  --script FILE        steer with a joystick script (lines: SECONDS X Y)\n"
           "  --record FILE        write what the stick did to FILE, as a joystick script that replays the "
           "run\n"
           "  --hash               print a hash of the game's state at exit (a replay prints the same one)\n"
           "  --minute-log FILE    append frame times and resident memory to FILE once a minute\n"
           "  --until COND         stop at 'win', after 'seconds:N' of game time or after 'frames:N'\n"
           "  --menu PAGE          open the pause menu at 'pause', 'settings', 'shop' or 'map' for the last of --frames N\n"
           "  --stats              at exit, print each frame section's median, p99 and mean milliseconds "
           "and\n"
           "                       allocations per frame (debug builds also show them on screen)\n";
}

ParseResult ParseCommandLine(const std::vector<std::string>& args) {
    Command command;
    std::size_t i = 0;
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

    auto value = [&](std::string_view option) -> std::optional<std::string> {
        if (i + 1 >= args.size()) return std::nullopt;
        (void)option;
        return args[++i];
    };

    for (; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto missing = [&] { return ParseResult{std::nullopt, a + " needs a value"}; };
        // An empty folder or file name would quietly mean the working or the per-user folder.
        auto emptyPath = [&] { return ParseResult{std::nullopt, a + " needs a path, not an empty one"}; };
        if (a == "--help" || a == "-h") {
            command.kind = Command::Kind::Help;
        } else if (a == "--data-dir") {
            auto v = value(a);
            if (!v) return missing();
            if (v->empty()) return emptyPath();
            command.options.dataDir = *v;
        } else if (command.kind == Command::Kind::Save || command.kind == Command::Kind::ContentCheck) {
            command.rest.push_back(a);  // the sub-command checks its own words
        } else if (a == "--headless") {
            command.options.headless = true;
        } else if (a == "--frames") {
            auto v = value(a);
            if (!v) return missing();
            long n = 0;
            if (!ParseNumber(*v, n) || n < 0)
                return {std::nullopt, "--frames wants a whole number >= 0, not '" + *v + "'"};
            command.options.frames = n;
        } else if (a == "--content") {
            auto v = value(a);
            if (!v) return missing();
            if (v->empty()) return emptyPath();
            command.options.contentDir = *v;
        } else if (a == "--screenshot") {
            auto v = value(a);
            if (!v) return missing();
            command.options.screenshot = *v;
        } else if (a == "--size") {
            auto v = value(a);
            if (!v) return missing();
            const auto x = v->find('x');
            int w = 0, h = 0;
            if (x == std::string::npos || !ParseNumber(std::string_view(*v).substr(0, x), w) ||
                !ParseNumber(std::string_view(*v).substr(x + 1), h) || w < 64 || h < 64 || w > 8192 ||
                h > 8192)
                return {std::nullopt, "--size wants WIDTHxHEIGHT between 64 and 8192, not '" + *v + "'"};
            command.options.width = w;
            command.options.height = h;
        } else if (a == "--seed") {
            auto v = value(a);
            if (!v) return missing();
            if (!ParseNumber(*v, command.options.seed))
                return {std::nullopt, "--seed wants a whole number, not '" + *v + "'"};
        } else if (a == "--autoplay") {
            command.options.autoplay = true;
            if (i + 1 < args.size() && args[i + 1] == "guided") {
                command.options.guided = true;
                ++i;
            }
        } else if (a == "--stats") {
            command.options.stats = true;
        } else if (a == "--script") {
            auto v = value(a);
            if (!v) return missing();
            if (v->empty()) return emptyPath();
            command.options.script = *v;
        } else if (a == "--record") {
            auto v = value(a);
            if (!v) return missing();
            if (v->empty()) return emptyPath();
            command.options.record = *v;
        } else if (a == "--minute-log") {
            auto v = value(a);
            if (!v) return missing();
            if (v->empty()) return emptyPath();
            command.options.minuteLog = *v;
        } else if (a == "--hash") {
            command.options.hash = true;
        } else if (a == "--menu") {
            auto v = value(a);
            if (!v) return missing();
            if (*v != "pause" && *v != "settings" && *v != "shop" && *v != "map")
                return {std::nullopt, "--menu wants pause, settings, shop or map, not '" + *v + "'"};
            command.options.menu = *v;
        } else if (a == "--until") {
            auto v = value(a);
            if (!v) return missing();
            auto until = ParseStopCondition(*v);
            if (!until) return {std::nullopt, "--until wants win, seconds:N or frames:N, not '" + *v + "'"};
            command.options.until = *until;
        } else {
            return {std::nullopt, "unknown argument '" + a + "'"};
        }
    }
    return {command, {}};
}

}  // namespace sf
