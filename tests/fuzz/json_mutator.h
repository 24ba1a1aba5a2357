#pragma once
// Mutations that keep JSON valid, for the fuzzers whose inputs are JSON texts. Byte-level changes mostly
// break the syntax and stop at the parser; these change one value at a time (a number to the edge of a range,
// a string to another one from the text, an element repeated or dropped, a member added or removed), so most
// inputs reach the checks and the code behind them.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>

namespace sf::fuzz {

/// `text` with one value changed, or none when `text` is not JSON (comments are allowed, and dropped).
std::optional<std::string> MutateJson(std::string_view text, std::minstd_rand& random);

/// What LLVMFuzzerCustomMutator does for inputs of `headerLines` lines of plain text followed by JSON: mostly
/// a JSON mutation of the JSON part, sometimes (and always when that part is not JSON) libFuzzer's own.
std::size_t MutateInput(std::uint8_t* data, std::size_t size, std::size_t maxSize, unsigned seed,
                        int headerLines);

}  // namespace sf::fuzz
