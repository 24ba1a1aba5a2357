#pragma once
// Runtime diagnostics: what went wrong while the game goes on (a missing scene, an unreadable font, a
// refused tween call). Each goes to the standard error stream as one line,
// "stackfort: <level>: <message>".

namespace sf {

enum class LogLevel { Info, Warning, Error };

/// Writes one diagnostic line; `format` and the arguments are printf's.
[[gnu::format(printf, 2, 3)]] void Log(LogLevel level, const char* format, ...);

}  // namespace sf
