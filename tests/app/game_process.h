#pragma once
// Runs the game executable the way a player's shell would, for the end-to-end tests: one shell command,
// its standard output and error read back together.
#include <array>
#include <cstdio>
#include <string>

namespace sf::test {

struct GameRun {
    int status = -1;  // as pclose returns it
    std::string out;  // stdout and stderr
};

inline GameRun RunShell(const std::string& command) {
    GameRun run;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return run;
    std::array<char, 4096> buffer{};
    while (std::fgets(buffer.data(), static_cast<int>(buffer.size()), pipe) != nullptr)
        run.out += buffer.data();
    run.status = pclose(pipe);
    return run;
}

}  // namespace sf::test
