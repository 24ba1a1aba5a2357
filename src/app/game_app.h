#pragma once
#include "app/command_line.h"
#include "app/counting_allocator.h"

#include <iosfwd>

namespace sf {

/// Runs what the command line asked for; returns the process exit code. `allocations` feeds the allocation
/// column of --stats.
int RunGameCommand(const Command& command, std::ostream& out, std::ostream& err,
                   const AllocationCounting& allocations = {});

}  // namespace sf
