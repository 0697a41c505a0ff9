#pragma once
// The engine log. Every line is raised on LogMessageReceived (even when the
// console output is switched off) so that tests and the publisher bridge can
// listen.
#include "engine/core/Event.h"
#include <string>
#include <string_view>

namespace td {

enum class LogLevel { Info, Warning, Error };

class Log {
public:
    static void Info(std::string_view msg) { Write(LogLevel::Info, msg); }
    static void Warning(std::string_view msg) { Write(LogLevel::Warning, msg); }
    static void Error(std::string_view msg) { Write(LogLevel::Error, msg); }
    static void Write(LogLevel level, std::string_view msg);

    // Switches console output on or off; the notification still fires.
    static void SetEnabled(bool on);
    static bool Enabled();
    // Below this level nothing is printed (the notification still fires).
    static void SetConsoleLevel(LogLevel level);

    static Event<LogLevel, std::string_view>& LogMessageReceived();

    // The text as it is safe to print on a terminal, every byte of it (an embedded NUL does
    // not end it): control characters, the bidirectional controls that reorder what follows
    // and the line separators are written as \u escapes (\u202e), bytes that are no UTF-8
    // as \x escapes. The console output of Write goes through it.
    static std::string Printable(std::string_view text);
};

} // namespace td
