/*
 * Turns the words after `playtest` into a PlaytestOptions, or into nothing and a message about the
 * first bad word. ParsePlaytestOptions walks the words once, taking a value after each option
 * except --campaign, and checks ranges as it goes. A repeated option overwrites the earlier value.
 */
#include "app/playtest_options.h"

#include "platform/from_chars.h"

#include <charconv>
#include <string_view>

namespace sf {
namespace {

// The number must fill the whole text, so "12x" is refused although it starts with digits.
bool ParseCount(std::string_view text, int& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = FromChars(text.data(), end, out);
    return ec == std::errc{} && ptr == end;
}

/// "A" or "A-B", 1 <= A <= B <= kMaxPlaytestLevel.
bool ParseLevels(std::string_view text, PlaytestOptions& options) {
    // Splits at the first dash: "2-4" gives 2 and 4, while "3--5" reads its second half as -5 and
    // fails the range check below. The options are written only after that check.
    const auto dash = text.find('-');
    int first = 0;
    int last = 0;
    if (dash == std::string_view::npos) {
        if (!ParseCount(text, first)) return false;
        last = first;
    } else if (!ParseCount(text.substr(0, dash), first) || !ParseCount(text.substr(dash + 1), last)) {
        return false;
    }
    if (first < 1 || last < first || last > kMaxPlaytestLevel) return false;
    options.firstLevel = first;
    options.lastLevel = last;
    return true;
}

}  // namespace

std::optional<PlaytestOptions> ParsePlaytestOptions(const std::vector<std::string>& args,
                                                    std::string& error) {
    PlaytestOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--campaign") {
            options.campaign = true;
            continue;
        }
        // Unknown words are refused here, before a value is looked for, so the last branch below
        // can only be --content.
        if (a != "--levels" && a != "--seeds" && a != "--jobs" && a != "--content") {
            error = "playtest: unknown argument '" + a + "'";
            return std::nullopt;
        }
        if (i + 1 >= args.size()) {
            error = "playtest: " + a + " needs a value";
            return std::nullopt;
        }
        // The word after an option is its value whatever it looks like: "--content --jobs" names a
        // folder called "--jobs".
        const std::string& v = args[++i];
        if (a == "--levels") {
            if (!ParseLevels(v, options)) {
                error = "playtest: --levels wants A-B (or A) with 1 <= A <= B <= " +
                        std::to_string(kMaxPlaytestLevel) + ", not '" + v + "'";
                return std::nullopt;
            }
        } else if (a == "--seeds") {
            if (!ParseCount(v, options.seeds) || options.seeds < 1 || options.seeds > kMaxPlaytestSeeds) {
                error = "playtest: --seeds wants a whole number from 1 to " +
                        std::to_string(kMaxPlaytestSeeds) + ", not '" + v + "'";
                return std::nullopt;
            }
        } else if (a == "--jobs") {
            if (!ParseCount(v, options.jobs) || options.jobs < 1 || options.jobs > kMaxPlaytestJobs) {
                error = "playtest: --jobs wants a whole number from 1 to " +
                        std::to_string(kMaxPlaytestJobs) + ", not '" + v + "'";
                return std::nullopt;
            }
        } else {
            if (v.empty()) {
                error = "playtest: --content needs a path, not an empty one";
                return std::nullopt;
            }
            options.contentDir = v;
        }
    }
    return options;
}

}  // namespace sf
