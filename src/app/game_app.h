#pragma once
#include "app/command_line.h"

#include <iosfwd>

namespace sf {

/// Runs what the command line asked for; returns the process exit code.
int RunGameCommand(const Command& command, std::ostream& out, std::ostream& err);

}  // namespace sf
