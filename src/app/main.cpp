#include "app/command_line.h"
#include "app/counting_allocator.h"
#include "app/game_app.h"

// On Android (and iOS) SDL's activity calls SDL_main, which this header makes of main; elsewhere it does
// nothing.
#include <SDL_main.h>

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const sf::ParseResult parsed = sf::ParseCommandLine(args);
    if (!parsed.command) {
        std::cerr << "stackfort: " << parsed.error << "\n" << sf::UsageText();
        return 2;
    }
    return sf::RunGameCommand(*parsed.command, std::cout, std::cerr, sf::GameAllocationCounting());
}
