#include "platform/log.h"

#include <cstdarg>
#include <cstdio>

namespace sf {

namespace {

const char* LevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "error";
}

}  // namespace

void Log(LogLevel level, const char* format, ...) {
    va_list args;
    va_start(args, format);
    // Held for the whole line, so lines from two threads never interleave.
    flockfile(stderr);
    std::fprintf(stderr, "stackfort: %s: ", LevelName(level));
    std::vfprintf(stderr, format, args);
    std::fputc('\n', stderr);
    funlockfile(stderr);
    va_end(args);
}

}  // namespace sf
