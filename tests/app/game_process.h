#pragma once
// Runs the game executable the way a player's shell would, for the end-to-end tests: one shell command,
// its standard output and error read back together, and the numbers of the summary line it prints.
#include <array>
#include <cstdio>
#include <regex>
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

/// The numbers of the run summary line.
struct Summary {
    int level = 0;
    std::string scene;
    double seconds = 0.0;
    int deaths = 0;
    int carried = 0;
    int completed = 0;
    int kills = 0;
    int towers = 0;
    int headquarters = -1;  // percent; -1 on a level without one
};

inline bool ParseSummary(const std::string& out, Summary& s) {
    static const std::regex line(
        R"re(level (\d+), scene "([^"]*)", ([0-9.]+) s, (\d+) deaths, (\d+) items carried, )re"
        R"re((\d+) deposit points completed, (\d+) enemies killed, (\d+) towers, )re"
        R"re((no headquarters|headquarters (\d+)%))re");
    std::smatch m;
    if (!std::regex_search(out, m, line)) return false;
    s = {std::stoi(m[1]),
         m[2],
         std::stod(m[3]),
         std::stoi(m[4]),
         std::stoi(m[5]),
         std::stoi(m[6]),
         std::stoi(m[7]),
         std::stoi(m[8]),
         m[10].matched ? std::stoi(m[10]) : -1};
    return true;
}

}  // namespace sf::test
