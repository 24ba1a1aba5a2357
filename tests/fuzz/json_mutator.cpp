/*
 * Mutates fuzzer inputs that are a few header lines followed by JSON, so that most changes leave
 * the text parseable and reach the code behind the parser. The header is kept as it is while the
 * rest is parsed, one randomly picked value in the tree is changed, and the result is written back
 * over the input. Strings and values already in the text are reused as replacements. Where this
 * cannot be done, libFuzzer's own byte mutation takes over.
 */
#include "json_mutator.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t maxSize);

namespace sf::fuzz {
namespace {

using Json = nlohmann::ordered_json;

// Edges of the ranges content and saves use, and values beyond them.
constexpr std::array kNumbers{0.0,    -1.0,   1.0,    0.5,          -0.5,          64.0,        65.0, 100.0,
                              101.0,  1000.0, 1001.0, -1001.0,      10000.0,       10001.0,     1e9,  -1e9,
                              1e-300, 1e308,  -1e308, 2147483647.0, -2147483648.0, 4294967296.0};
constexpr std::array kStrings{"", "Default", "../outside.png", "/etc/passwd", "sprites", "x.json"};

// The pointers lead into the parsed tree, so they hold only until its first change.
struct Document {
    std::vector<Json*> nodes;
    std::vector<std::string> strings;  // every string value and member name of the text
};

// Adds the node before its children, so the root is always there and the list is never empty.
void Collect(Json& node, Document& document) {
    document.nodes.push_back(&node);
    if (node.is_string()) document.strings.push_back(node.get<std::string>());
    if (node.is_object())
        for (auto& [key, value] : node.items()) {
            document.strings.push_back(key);
            Collect(value, document);
        }
    else if (node.is_array())
        for (Json& element : node) Collect(element, document);
}

template <class T>
const T& Pick(const T* first, std::size_t count, std::minstd_rand& random) {
    // The count must not be zero, as it is the divisor.
    return first[random() % count];
}

void ChangeNumber(Json& node, std::minstd_rand& random) {
    const double value = node.get<double>();
    switch (random() % 4) {
        // This can overflow: 1e308 becomes infinity, which the JSON library writes as null.
        case 0: node = value * 10.0; return;
        case 1: node = -value; return;
        case 2:
            // The bound lies below the largest 64-bit signed integer, so adding 1 cannot overflow;
            // larger integers go on as doubles.
            if (node.is_number_integer() && value < 9e18)
                node = node.get<std::int64_t>() + 1;
            else
                node = value + 1.0;
            return;
        default: {
            // Whole edges stay integers, as a count would be written.
            const double edge = Pick(kNumbers.data(), kNumbers.size(), random);
            // 64.0 becomes the integer 64, while 0.5 and 1e308 stay doubles, the latter because it
            // does not fit the cast.
            if (std::abs(edge) < 9e18 && edge == std::trunc(edge))
                node = static_cast<std::int64_t>(edge);
            else
                node = edge;
        }
    }
}

void Mutate(Json& node, Document& document, std::minstd_rand& random) {
    const auto another = [&]() -> const Json& {
        return *Pick(document.nodes.data(), document.nodes.size(), random);
    };
    const auto aString = [&]() -> std::string {
        // Two draws in three reuse a string of the text, which can make one field name something
        // defined elsewhere in it.
        if (!document.strings.empty() && random() % 3 != 0)
            return Pick(document.strings.data(), document.strings.size(), random);
        return Pick(kStrings.data(), kStrings.size(), random);
    };
    // Half the draws replace the value whatever its kind; the other half go on to a change that
    // suits its kind.
    switch (random() % 4) {
        case 0: {  // a copy of another value of the text in its place (copied first: it may hold `node`)
            Json copy = another();
            node = std::move(copy);
            return;
        }
        case 1:  // a value of another kind
            switch (random() % 5) {
                case 0: node = nullptr; return;
                case 1: node = 0; return;
                case 2: node = aString(); return;
                case 3: node = Json::array(); return;
                default: node = Json::object(); return;
            }
        default: break;
    }
    if (node.is_number()) {
        ChangeNumber(node, random);
    } else if (node.is_boolean()) {
        node = !node.get<bool>();
    } else if (node.is_array() && !node.empty()) {
        const std::size_t at = random() % node.size();
        if (random() % 2 == 0) {
            Json copy = node[at];
            node.push_back(std::move(copy));
        } else {
            node.erase(at);
        }
    } else if (node.is_object() && !node.empty() && random() % 2 == 0) {
        auto it = node.begin();
        std::advance(it, static_cast<long>(random() % node.size()));
        node.erase(it);
    } else if (node.is_object() || node.is_array()) {
        // Reached by empty arrays and by objects that did not lose a member. The copy comes first
        // because the picked value may be the node itself: the text [] can only become [[]] here.
        // An object key already present gets its value replaced.
        Json copy = another();
        if (node.is_array())
            node.push_back(std::move(copy));
        else
            node[aString()] = std::move(copy);
    } else {  // a string or null
        node = aString();
    }
}

}  // namespace

std::optional<std::string> MutateJson(std::string_view text, std::minstd_rand& random) {
    // Faults give a discarded value instead of an exception. Comments are accepted but are not in
    // the text written back.
    Json root = Json::parse(text, nullptr, false, true);
    if (root.is_discarded()) return std::nullopt;
    Document document;
    Collect(root, document);
    Mutate(*document.nodes[random() % document.nodes.size()], document, random);
    return root.dump(1, ' ', false, Json::error_handler_t::replace);
}

std::size_t MutateInput(std::uint8_t* data, std::size_t size, std::size_t maxSize, unsigned seed,
                        int headerLines) {
    std::minstd_rand random(seed);
    // One draw in four skips the JSON step, which lets the byte mutation change the header lines
    // too.
    if (random() % 4 != 0) {
        const std::string_view input(reinterpret_cast<const char*>(data), size);
        std::size_t start = 0;
        // Finds where the JSON begins: with one header line, "scenes/a.json" and its newline give
        // 14. Too few newlines leave npos.
        for (int line = 0; line < headerLines && start != std::string_view::npos; ++line) {
            start = input.find('\n', start);
            if (start != std::string_view::npos) ++start;
        }
        if (start != std::string_view::npos) {
            if (const auto json = MutateJson(input.substr(start), random)) {
                const std::string mutated = std::string(input.substr(0, start)) + *json;
                // The buffer holds only maxSize bytes, so a longer result is dropped and the input
                // is still unchanged for the fallback below.
                if (mutated.size() <= maxSize) {
                    std::copy(mutated.begin(), mutated.end(), data);
                    return mutated.size();
                }
            }
        }
    }
    return LLVMFuzzerMutate(data, size, maxSize);
}

}  // namespace sf::fuzz
